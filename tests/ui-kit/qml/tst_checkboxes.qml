import QtQuick
import QtTest
import Quorvel.Kit

// The select-all box shows all / none / some and sets them all at once.
Item {
    id: root
    width: 400
    height: 200

    property var entries: [true, false]

    SelectAllCheckbox {
        id: all
        x: 10; y: 10
        text: "Alle"
        states: root.entries
        onSetAll: (value) => {
            const next = []
            for (let i = 0; i < root.entries.length; ++i)
                next.push(value)
            root.entries = next
        }
    }
    SelectAllCheckbox {
        id: none
        x: 10; y: 60
        text: "Leer"
        states: []
    }
    SignalSpy { id: noneClicks; target: none; signalName: "setAll" }

    TestCase {
        name: "SelectAll"
        when: windowShown

        function test_mixedThenAllThenNone() {
            root.entries = [true, false]
            compare(all.checkState, Qt.PartiallyChecked)
            mouseClick(all)
            compare(root.entries, [true, true])
            compare(all.checkState, Qt.Checked)
            mouseClick(all)
            compare(root.entries, [false, false])
            compare(all.checkState, Qt.Unchecked)
            mouseClick(all)
            compare(root.entries, [true, true])
        }

        function test_emptyCannotBeClicked() {
            compare(none.checkState, Qt.Unchecked)
            verify(!none.enabled)
            mouseClick(none)
            compare(noneClicks.count, 0)
            compare(none.checkState, Qt.Unchecked)
        }
    }
}
