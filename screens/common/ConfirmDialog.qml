import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens

// The screen's one dialog for confirmations and alerts: shows the request its
// slot holds, modal over the window. The title is always shown, the message
// is plain text, its control characters and direction marks shown as escapes
// (a name from disk cannot reorder or break it); Return chooses the first button, Escape and a click beside
// the dialog cancel.
Popup {
    id: dialog
    objectName: "confirmDialog"

    property DialogSlot slot
    readonly property DialogRequest request: slot ? slot.request : null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    padding: 24
    modal: true
    focus: true
    visible: request !== null
    closePolicy: Popup.NoAutoClose

    onClosed: if (request) request.cancel()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Theme.isDark ? 0.45 : 0.22) }

    background: Item {
        Squircle {
            anchors.fill: parent
            anchors.margins: -16
            inset: 16
            radius: 14
            color: Theme.raised
            borderWidth: 1
            borderColor: Theme.cardBorder
            glowColor: Qt.rgba(0, 0, 0, Theme.isDark ? 0.5 : 0.2)
            glowRadius: 16
        }
    }

    contentItem: FocusScope {
        focus: true
        implicitHeight: column.implicitHeight
        Keys.onReturnPressed: if (dialog.request) dialog.request.choose(0)
        Keys.onEnterPressed: if (dialog.request) dialog.request.choose(0)
        Keys.onEscapePressed: if (dialog.request) dialog.request.cancel()

        Column {
            id: column
            width: parent.width
            spacing: 10

            KitText {
                width: parent.width
                text: dialog.request ? DisplayText.oneLine(dialog.request.title) : ""
                textStyle: "headline"
                bold: true
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
            }
            KitText {
                width: parent.width
                visible: text.length > 0
                text: dialog.request ? DisplayText.multiLine(dialog.request.message) : ""
                textStyle: "body"
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 8 }
            Row {
                anchors.right: parent.right
                layoutDirection: Qt.RightToLeft
                spacing: 10
                Repeater {
                    model: dialog.request ? dialog.request.buttons : []
                    delegate: Loader {
                        required property int index
                        required property string modelData
                        sourceComponent: index === 0 ? prominent : secondary
                        Component {
                            id: prominent
                            ProminentButton {
                                objectName: "dialogButton" + index
                                text: modelData
                                tone: dialog.request && dialog.request.destructiveIndex === index ? "danger" : "accent"
                                onClicked: dialog.request.choose(index)
                            }
                        }
                        Component {
                            id: secondary
                            SecondaryButton {
                                objectName: "dialogButton" + index
                                text: modelData
                                onClicked: dialog.request.choose(index)
                            }
                        }
                    }
                }
            }
        }
    }
}
