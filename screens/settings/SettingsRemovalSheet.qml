import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Settings

// The last question before Quorvel removes itself: what the dry run found,
// what happens next, and the hand-over to the remover. Shown while the flow
// holds a report; Escape and "Abbrechen" close it, except while the removal
// starts.
Popup {
    id: sheet
    objectName: "selfRemovalSheet"

    readonly property SelfRemovalFlow flow: SelfRemovalFlow {}

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 32 : 560)
    padding: 24
    modal: true
    focus: true
    visible: flow.sheetShown
    closePolicy: Popup.NoAutoClose

    onClosed: flow.cancel()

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
        Keys.onEscapePressed: sheet.flow.cancel()

        Column {
            id: column
            width: parent.width
            spacing: 16

            Row {
                width: parent.width
                spacing: 12
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "trash.circle.fill"
                    size: 34
                    color: Theme.danger
                    Accessible.ignored: true
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 34 - 12
                    spacing: 2
                    Text {
                        width: parent.width
                        text: qsTr("Quorvel vollständig entfernen?")
                        font: Typography.sized(17, true)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width
                        text: qsTr("Endgültig – das lässt sich nicht rückgängig machen.")
                        font: Typography.sized(14, false)
                        color: Theme.secondaryText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                }
            }

            // The report as the script wrote it; a long one scrolls inside.
            Item {
                width: parent.width
                height: 220
                Squircle {
                    anchors.fill: parent
                    radius: 10
                    color: Theme.settingsCard
                    borderWidth: 1
                    borderColor: Theme.cardBorder
                }
                Flickable {
                    id: previewScroll
                    objectName: "selfRemovalPreview"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    contentWidth: width
                    contentHeight: previewText.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                    TextEdit {
                        id: previewText
                        width: previewScroll.width - 12
                        padding: 12
                        text: sheet.flow.preview
                        font.family: "monospace"
                        font.pixelSize: 11
                        color: Theme.ink
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: true
                        selectByMouse: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            Text {
                width: parent.width
                text: qsTr("Ein eigenes Fenster „Quorvel entfernen“ zeigt jeden Schritt; Quorvel beendet sich dabei und wird gelöscht. Am Ende bestätigst du mit „OK“ – danach ist nichts mehr von Quorvel auf diesem Mac. Deine anderen Apps, ihre Daten und der Papierkorb bleiben unberührt.")
                font: Typography.sized(13, false)
                color: Theme.secondaryText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "selfRemovalError"
                visible: text.length > 0
                width: parent.width
                text: sheet.flow.error
                font: Typography.sized(13, false)
                color: Theme.danger
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            HintBox {
                width: parent.width
                visible: opacity > 0
                opacity: sheet.flow.isRunning ? 1 : 0
                Behavior on opacity {
                    enabled: !KitEnvironment.reduceMotion
                    NumberAnimation { duration: 200 }
                }
                tone: "hint"
                text: qsTr("Das Fenster „Quorvel entfernen“ übernimmt – Quorvel beendet sich jetzt.")
                FreezeNoticeSpinner { width: 16; height: 16 }
            }

            Row {
                anchors.right: parent.right
                spacing: 10
                SecondaryButton {
                    objectName: "selfRemovalCancel"
                    text: qsTr("Abbrechen")
                    enabled: !sheet.flow.isRunning
                    onClicked: sheet.flow.cancel()
                }
                ProminentButton {
                    objectName: "selfRemovalConfirm"
                    tone: "danger"
                    text: sheet.flow.isRunning ? qsTr("Wird entfernt …") : qsTr("Endgültig entfernen")
                    enabled: !sheet.flow.isRunning
                    onClicked: sheet.flow.confirm()
                }
            }
        }
    }
}
