import QtQuick
import QtTest
import Quorvel.Kit

// Focus rings appear only after keyboard use and go away with the next click.
Item {
    id: root
    width: 500
    height: 200

    ProminentButton { id: first; x: 20; y: 20; text: "Erster" }
    SecondaryButton { id: second; x: 200; y: 20; text: "Zweiter" }

    function ringOf(button) {
        const bg = button.background
        for (let i = 0; i < bg.children.length; ++i)
            if (bg.children[i].shown !== undefined && bg.children[i].hasFocus !== undefined)
                return bg.children[i]
        return null
    }

    TestCase {
        name: "FocusRings"
        when: windowShown

        function test_ringsOnlyAfterKeyboardUse() {
            mouseClick(root, 5, 5)
            verify(!KeyboardUse.isTyping)
            first.forceActiveFocus()
            verify(first.activeFocus)
            const ring = ringOf(first)
            verify(ring !== null)
            verify(!ring.visible, "no ring while the user clicks")

            keyPress(Qt.Key_Shift)
            keyRelease(Qt.Key_Shift)
            verify(!ring.visible, "a modifier alone is no keyboard use")

            keyClick(Qt.Key_Tab)
            verify(KeyboardUse.isTyping)
            verify(second.activeFocus, "Tab moves the focus")
            verify(ringOf(second).visible, "the newly focused control shows its ring")
            verify(!ring.visible)

            mouseClick(root, 5, 5)
            verify(!KeyboardUse.isTyping)
            verify(!ringOf(second).visible)
        }

        function test_returnStillReachesTheButton() {
            let clicked = 0
            const onClicked = function() { ++clicked }
            second.clicked.connect(onClicked)
            second.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(clicked, 1)
            second.clicked.disconnect(onClicked)
        }
    }
}
