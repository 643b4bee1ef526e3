import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Settings

// The appearance as a segmented control: each choice its symbol and title.
// options: [{value, title, symbol}]; a click emits picked(value).
Item {
    id: picker

    property var options: []
    property var selection
    property string accessibleName

    signal picked(var value)

    readonly property real segmentWidth: {
        let widest = 0
        for (let i = 0; i < options.length; ++i)
            widest = Math.max(widest, Typography.width(String(options[i].title), "caption", true))
        // symbol, gap, title and the segment's padding
        return widest + 18 + 6 + 24
    }

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 34

    // As the kit's segmented control: a group of radio buttons.
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName
    Accessible.ignored: !visible

    Squircle {
        anchors.fill: parent
        radius: 9
        color: Theme.neutralTint
        borderWidth: 1
        borderColor: Theme.cardBorder
    }

    Row {
        id: row
        x: 2
        y: 2
        spacing: 2
        Repeater {
            model: picker.options
            SwitchSegment {
                id: segment
                required property var modelData
                text: String(modelData.title)
                segmentWidth: picker.segmentWidth
                groupName: picker.accessibleName
                isSelected: picker.selection === modelData.value
                onClicked: {
                    if (!isSelected)
                        picker.picked(modelData.value)
                }
                contentItem: Item {
                    implicitWidth: content.implicitWidth
                    implicitHeight: content.implicitHeight
                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: segment.modelData.symbol
                            size: 11
                            color: segment.isSelected ? "white" : Theme.accent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.text
                            font: Typography.font("caption", true)
                            color: segment.isSelected ? "white" : Theme.accent
                            textFormat: Text.PlainText
                            wrapMode: Text.NoWrap
                        }
                    }
                }
            }
        }
    }
}
