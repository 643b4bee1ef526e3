import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// The summary card: what the model does or found, when it last looked, and
// the rescan button or the progress of a scan or cleanup.
Item {
    id: card
    objectName: "cleanupSummary"

    required property CleanupViewModel model

    implicitHeight: Math.max(texts.implicitHeight, trailing.height, icon.implicitHeight) + 32

    Squircle {
        anchors.fill: parent
        radius: 14
        color: Theme.raised
        borderWidth: 1
        borderColor: Theme.cardBorder
    }

    SymbolIcon {
        id: icon
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: card.model.summarySymbol
        size: 34
        weight: "light"
        color: Theme.accent
    }

    Column {
        id: texts
        anchors { left: icon.right; leftMargin: 16; right: trailing.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 4
        KitText {
            objectName: "headline"
            width: parent.width
            text: card.model.headline
            textStyle: "title2"
            bold: true
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
        KitText {
            objectName: "subline"
            width: parent.width
            text: card.model.subline
            textStyle: "subheadline"
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }

    Item {
        id: trailing
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        width: card.model.showsRescan ? rescan.implicitWidth : card.model.buttonColumn * 2 + 10
        height: card.model.showsRescan ? rescan.implicitHeight : progress.implicitHeight

        ProminentButton {
            id: rescan
            objectName: "rescanButton"
            visible: card.model.showsRescan
            text: qsTr("Jetzt prüfen")
            size: "compact"
            fixedWidth: card.model.buttonColumn
            Tooltip.text: card.model.rescanTooltip
            onClicked: card.model.rescan()
        }
        UpdateProgressBar {
            id: progress
            objectName: "progressBar"
            visible: !card.model.showsRescan
            width: parent.width
            fraction: card.model.progressFraction < 0 ? undefined : card.model.progressFraction
            label: card.model.progressLabel
        }
    }
}
