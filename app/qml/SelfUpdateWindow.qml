import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Shell
import Quorvel.Screens

// The window of the app's own updates: the course of a check, the version
// found, the download and the prepared update, or why it failed. Texts and
// buttons come from the updater; the first button is the default (Return).
Window {
    id: window
    objectName: "selfUpdateWindow"
    flags: Qt.Dialog
    title: qsTr("Quorvel aktualisieren")
    color: Theme.paper
    width: 500
    height: content.implicitHeight + 48
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    onClosing: SelfUpdater.windowClosed()

    Connections {
        target: SelfUpdater
        function onCloseWindowRequested() { window.close() }
    }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: SelfUpdater.press(0)
        Keys.onEnterPressed: SelfUpdater.press(0)
        Keys.onEscapePressed: SelfUpdater.press(SelfUpdater.buttons.length - 1)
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
                text: SelfUpdater.title
                textStyle: "headline"
                bold: true
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
            }
            KitText {
                width: parent.width
                text: SelfUpdater.message
                textStyle: "body"
                color: SelfUpdater.phaseName === "failed" ? Theme.danger : Theme.secondaryText
                wrapMode: Text.Wrap
            }

            // The download: a bar that fills, or runs to and fro while the size is unknown.
            Rectangle {
                id: track
                visible: SelfUpdater.phaseName === "downloading" || SelfUpdater.phaseName === "checking"
                width: parent.width
                height: 6
                radius: 3
                color: Theme.neutralTint
                clip: true
                readonly property bool known: SelfUpdater.progress >= 0 && SelfUpdater.phaseName === "downloading"
                Rectangle {
                    id: fill
                    height: parent.height
                    radius: 3
                    color: Theme.accentSolid
                    width: track.known ? track.width * SelfUpdater.progress : track.width * 0.3
                    x: track.known ? 0 : sweep.position * (track.width - width)
                }
                QtObject {
                    id: sweep
                    property real position: 0
                }
                SequentialAnimation {
                    running: track.visible && !track.known
                    loops: Animation.Infinite
                    NumberAnimation { target: sweep; property: "position"; from: 0; to: 1; duration: 900; easing.type: Easing.InOutQuad }
                    NumberAnimation { target: sweep; property: "position"; from: 1; to: 0; duration: 900; easing.type: Easing.InOutQuad }
                }
            }

            Text {
                visible: SelfUpdater.hasReleaseNotes && SelfUpdater.phaseName === "found"
                text: qsTr("Versionshinweise im Browser öffnen")
                font: Typography.font("subheadline", true)
                color: Theme.accent
                textFormat: Text.PlainText
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: SelfUpdater.openReleaseNotes()
                }
            }

            Item { width: 1; height: 6 }
            Flow {
                anchors.right: parent.right
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: 10
                Repeater {
                    model: SelfUpdater.buttons
                    delegate: Loader {
                        required property int index
                        required property string modelData
                        sourceComponent: index === 0 ? prominent : secondary
                        Component {
                            id: prominent
                            ProminentButton { text: modelData; onClicked: SelfUpdater.press(index) }
                        }
                        Component {
                            id: secondary
                            SecondaryButton { text: modelData; onClicked: SelfUpdater.press(index) }
                        }
                    }
                }
            }
        }
    }
}
