import QtQuick
import Quorvel.Kit

// A segmented switch: options is a list of {value, title}; `selection` is
// the owner's value (usually a binding to its model), and a click on a
// segment emits picked(value) for the owner to store. The switch never
// assigns `selection` itself: that would cut the binding, and the switch would
// stop following its model. All segments are as wide as the widest title
// (bold caption) plus 24.
Item {
    id: control

    property var options: []
    property var selection
    // Segments a line (0: all in one). A choice too wide for its row flows
    // into lines inside the one box, every segment as wide, so that it
    // still reads as one control.
    property int perLine: 0

    signal picked(var value)

    readonly property real segmentWidth: {
        if (!options || options.length === 0)
            return 84
        let widest = 0
        for (let i = 0; i < options.length; ++i)
            widest = Math.max(widest, Typography.width(String(options[i].title), "caption", true))
        return widest + 24
    }

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4

    // A group of radio buttons; without a name of its own it reads its tooltip.
    Accessible.role: Accessible.Grouping
    Accessible.name: Tooltip.text
    Accessible.ignored: !visible

    Squircle {
        anchors.fill: parent
        radius: 9
        color: Theme.neutralTint
        borderWidth: 1
        borderColor: Theme.cardBorder
    }

    Grid {
        id: row
        x: 2
        y: 2
        spacing: 2
        columns: control.perLine > 0 ? control.perLine : Math.max(1, control.options ? control.options.length : 1)
        Repeater {
            model: control.options
            SwitchSegment {
                required property var modelData
                text: String(modelData.title)
                segmentWidth: control.segmentWidth
                groupName: control.Accessible.name
                isSelected: control.selection === modelData.value
                enabled: control.enabled
                onClicked: control.picked(modelData.value)
            }
        }
    }
}
