import QtQuick
import QtQuick.Templates as T
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Shell

// The About window: the app icon, its name, version and build, then the
// maker and the credits with their links, each link a Tab stop. Escape and
// Ctrl+W close it.
Window {
    id: window
    objectName: "aboutWindow"
    flags: Qt.Dialog
    title: qsTr("Über Quorvel")
    color: Theme.paper
    width: 440
    height: content.implicitHeight + 56
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    // The app's AboutPanel: applicationName, applicationVersion, version, creditsHtml().
    required property QtObject about
    // The credits in parts: the lines before the links, the links, the rest.
    required property QtObject credits

    Shortcut {
        sequences: [StandardKey.Close, "Escape"]
        onActivated: window.close()
    }

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 28 }
        spacing: 8

        QuorvelIcon { size: 72; anchors.horizontalCenter: parent.horizontalCenter }
        Item { width: 1; height: 4 }
        KitText {
            objectName: "aboutName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: window.about.applicationName
            textStyle: "title2"
            bold: true
        }
        KitText {
            objectName: "aboutVersion"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Version %1 (%2)").arg(window.about.applicationVersion).arg(window.about.version)
            textStyle: "subheadline"
            color: Theme.secondaryText
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "aboutCredits"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            font: Typography.font("caption")
            text: window.credits.leadHtml(Theme.ink, Theme.secondaryText)
        }
        Flow {
            id: links
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitLinksWidth, parent.width)
            readonly property real implicitLinksWidth: {
                let w = 0
                for (let i = 0; i < children.length; ++i)
                    w += children[i].implicitWidth
                return w
            }
            Repeater {
                model: window.credits.links
                Row {
                    required property var modelData
                    required property int index
                    Text {
                        visible: parent.index > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: window.credits.separator
                        font: Typography.sized(11, false)
                        color: Theme.ink
                        textFormat: Text.PlainText
                    }
                    T.AbstractButton {
                        id: link
                        objectName: "aboutCreditLink"
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        padding: 2
                        implicitWidth: label.implicitWidth + leftPadding + rightPadding
                        implicitHeight: label.implicitHeight + topPadding + bottomPadding
                        text: parent.modelData.title
                        Accessible.role: Accessible.Link
                        Accessible.name: text
                        Accessible.onPressAction: clicked()
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        onClicked: window.credits.open(parent.modelData.url)
                        contentItem: Text {
                            id: label
                            text: link.text
                            font: Typography.sized(11, false)
                            color: link.hovered ? Theme.accentSolid : Theme.accent
                            textFormat: Text.PlainText
                        }
                        background: FocusRing { hasFocus: link.activeFocus; controlRadius: 4 }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }
        Text {
            objectName: "aboutCreditsRest"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            font: Typography.font("caption")
            text: window.credits.restHtml(Theme.ink, Theme.secondaryText)
        }
    }
}
