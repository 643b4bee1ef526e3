import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Shell
import Quorvel.Screens

// A modal alert: the app icon beside a bold message and its information, the
// buttons below, the default one (the first) on the right. Return chooses the
// default, Escape the last button.
Window {
    id: window
    objectName: "kitAlert"
    flags: Qt.Dialog
    title: "Quorvel"
    color: Theme.paper
    width: 460
    height: content.implicitHeight + 48
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    required property KitAlertModel alert

    Item {
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: window.alert.choose(0)
        Keys.onEnterPressed: window.alert.choose(0)
        Keys.onEscapePressed: window.alert.dismiss()
    }

    Row {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
        spacing: 18

        QuorvelIcon { size: 56 }

        Column {
            width: content.width - 56 - content.spacing
            spacing: 10

            KitText {
                width: parent.width
                text: window.alert.message
                textStyle: "headline"
                bold: true
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
            }
            KitText {
                width: parent.width
                visible: text.length > 0
                text: window.alert.information
                textStyle: "body"
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 6 }
            Row {
                anchors.right: parent.right
                layoutDirection: Qt.RightToLeft
                spacing: 10
                Repeater {
                    model: window.alert.buttons
                    delegate: Loader {
                        required property int index
                        required property string modelData
                        sourceComponent: index === 0 ? prominent : secondary
                        Component {
                            id: prominent
                            ProminentButton { text: modelData; onClicked: window.alert.choose(index) }
                        }
                        Component {
                            id: secondary
                            SecondaryButton { text: modelData; onClicked: window.alert.choose(index) }
                        }
                    }
                }
            }
        }
    }
}
