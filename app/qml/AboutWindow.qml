import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Shell

// The About window: the app icon, its name, version and build, then the
// maker and the credits with their links. Escape and Ctrl+W close it.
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
            linkColor: Theme.accent
            text: window.about.creditsHtml(Theme.ink, Theme.secondaryText)
            onLinkActivated: link => Qt.openUrlExternally(link)
            HoverHandler { cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor }
        }
    }
}
