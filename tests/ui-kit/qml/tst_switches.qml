import QtQuick
import QtTest
import Quorvel.Kit

// The switches show the state their owner gives them and report clicks.
Item {
    id: root
    width: 600
    height: 400

    property bool ownerState: true
    property string ownerChoice: "a"

    PowerSwitch {
        id: ignored
        x: 10; y: 10
        isOn: true
    }
    PowerSwitch {
        id: owned
        x: 10; y: 40
        isOn: root.ownerState
        onClicked: root.ownerState = !root.ownerState
    }
    PelkamSwitch {
        id: segmented
        x: 10; y: 80
        options: [{ value: "a", title: "Apps" }, { value: "b", title: "Homebrew-Casks" }]
        selection: root.ownerChoice
        onPicked: value => root.ownerChoice = value
    }
    // An owner that ignores the click: nothing changes.
    PelkamSwitch {
        id: ignoredSegments
        x: 10; y: 280
        options: [{ value: "a", title: "Apps" }, { value: "b", title: "Homebrew-Casks" }]
        selection: "a"
    }
    PelkamSwitch {
        id: emptySwitch
        x: 10; y: 130
    }
    PelkamSwitch {
        id: disabledSwitch
        x: 10; y: 180
        enabled: false
        options: [{ value: 1, title: "Eins" }, { value: 2, title: "Zwei" }]
        selection: 1
    }
    PelkamSwitch {
        id: unmatched
        x: 10; y: 230
        options: [{ value: 1, title: "Eins" }, { value: 2, title: "Zwei" }]
        selection: 7
    }

    SignalSpy { id: clicks; target: ignored; signalName: "clicked" }
    SignalSpy { id: ownedClicks; target: owned; signalName: "clicked" }
    SignalSpy { id: picks; target: segmented; signalName: "picked" }

    function segments(sw) {
        const out = []
        const row = sw.children[1]
        for (let i = 0; i < row.children.length; ++i)
            if (row.children[i].segmentWidth !== undefined)
                out.push(row.children[i])
        return out
    }

    TestCase {
        name: "Switches"
        when: windowShown

        function test_powerSwitchNeverFlipsItself() {
            compare(ignored.width, 46)
            compare(ignored.height, 18)
            mouseClick(ignored)
            compare(clicks.count, 1)
            verify(ignored.isOn, "the owner ignored the click, so the old state stays")
            compare(ignored.Accessible.description, "an")
        }

        // A click anywhere on the switch runs the action, on either half and
        // in either state: on the knob, on the mark beside it, at the edges.
        function test_powerSwitchClicksEverywhere_data() {
            const rows = []
            for (const on of [true, false])
                for (const at of [["left edge", 2], ["left half", 11], ["middle", 23], ["right half", 35], ["right edge", 44]])
                    rows.push({ tag: (on ? "on, " : "off, ") + at[0], on: on, x: at[1] })
            return rows
        }
        function test_powerSwitchClicksEverywhere(data) {
            root.ownerState = data.on
            ownedClicks.clear()
            mouseClick(owned, data.x, 9)
            compare(ownedClicks.count, 1)
            compare(owned.isOn, !data.on)
            compare(owned.Accessible.description, data.on ? "aus" : "an")
            // Quick successive clicks each count: two more flips.
            mouseDoubleClickSequence(owned, data.x, 9)
            compare(ownedClicks.count, 3)
            compare(owned.isOn, !data.on)
        }

        function test_segmentsShareTheWidestWidth() {
            const segs = segments(segmented)
            compare(segs.length, 2)
            const expected = Typography.width("Homebrew-Casks", "caption", true) + 24
            compare(segs[0].width, expected)
            compare(segs[1].width, expected)
            compare(segs[0].height, 30)
            compare(segmented.implicitHeight, 34)
            compare(segmented.implicitWidth, 2 * expected + 2 + 4)
        }

        // A click reports its value; the owner's state, and so the binding,
        // decides what is selected, also after clicks and changes made
        // elsewhere.
        function test_clickSelectsThroughTheOwner() {
            root.ownerChoice = "a"
            picks.clear()
            const segs = segments(segmented)
            verify(segs[0].isSelected)
            verify(!segs[1].isSelected)
            mouseClick(segs[1])
            compare(root.ownerChoice, "b")
            compare(segmented.selection, "b")
            compare(picks.count, 1)
            compare(picks.signalArguments[0][0], "b")
            verify(segs[1].isSelected)
            verify(!segs[0].isSelected)
            mouseClick(segs[0])
            compare(segmented.selection, "a")
            // Changed elsewhere after the clicks: the switch follows.
            root.ownerChoice = "b"
            compare(segmented.selection, "b")
            verify(segs[1].isSelected)
            verify(!segs[0].isSelected)
        }

        function test_ownerIgnoringTheClickKeepsTheSelection() {
            const segs = segments(ignoredSegments)
            mouseClick(segs[1])
            compare(ignoredSegments.selection, "a")
            verify(segs[0].isSelected)
            verify(!segs[1].isSelected)
        }

        function test_noOptions() {
            compare(segments(emptySwitch).length, 0)
            compare(emptySwitch.segmentWidth, 84)
            compare(emptySwitch.implicitWidth, 4)
        }

        function test_disabled() {
            const segs = segments(disabledSwitch)
            compare(segs[0].opacity, 0.45)
            mouseClick(segs[1])
            compare(disabledSwitch.selection, 1)
        }

        function test_selectionMatchingNothing() {
            const segs = segments(unmatched)
            verify(!segs[0].isSelected)
            verify(!segs[1].isSelected)
        }
    }
}
