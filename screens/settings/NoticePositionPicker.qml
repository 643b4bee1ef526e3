import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Settings

// A miniature screen with six fields for where notices appear, and the
// chosen place's name below it. options: the six [{value, title}] in order
// (top row, then bottom row); a click on another field emits picked(value).
Column {
    id: picker

    property var options: []
    property var selection
    property string caption

    signal picked(var value)

    spacing: 6

    Item {
        id: screen
        objectName: "noticeScreen"
        anchors.right: parent.right
        width: 176
        height: 112

        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("Lage der Meldungen")

        Squircle {
            id: paper
            anchors.fill: parent
            radius: 9
            color: Theme.paper
        }
        // The menu bar, clipped to the rounded screen.
        Item {
            width: parent.width
            height: 10
            clip: true
            Squircle {
                width: screen.width
                height: screen.height
                radius: 9
                color: Theme.neutralTint
            }
        }
        Column {
            id: fields
            anchors { fill: parent; topMargin: 15; leftMargin: 7; rightMargin: 7; bottomMargin: 7 }
            spacing: 5
            readonly property real rowHeight: 26
            Repeater {
                model: [picker.options.slice(0, 3), picker.options.slice(3, 6)]
                // A row of fields that share the width equally.
                Item {
                    id: line
                    required property var modelData
                    required property int index
                    width: fields.width
                    // The flexible space between the rows takes the rest.
                    height: index === 0 ? fields.height - fields.rowHeight - fields.spacing : fields.rowHeight
                    Row {
                        anchors.bottom: line.index === 1 ? parent.bottom : undefined
                        width: parent.width
                        spacing: 5
                        Repeater {
                            model: line.modelData
                            NoticePositionField {
                                required property var modelData
                                width: (fields.width - 2 * 5) / 3
                                height: fields.rowHeight
                                title: String(modelData.title)
                                isSelected: picker.selection === modelData.value
                                onClicked: {
                                    if (!isSelected)
                                        picker.picked(modelData.value)
                                }
                            }
                        }
                    }
                }
            }
        }
        Squircle {
            anchors.fill: parent
            radius: 9
            color: "transparent"
            borderWidth: 1
            borderColor: Theme.cardBorder
            enabled: false
        }
    }

    Text {
        anchors.right: parent.right
        text: picker.caption
        font: Typography.font("caption", false)
        color: Theme.secondaryText
        textFormat: Text.PlainText
    }
}
