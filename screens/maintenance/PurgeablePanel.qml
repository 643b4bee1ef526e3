import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens.Maintenance

// The purgeable-space card's panel: free at once, purgeable, and the local
// snapshots; a small spinner until the first disk reading.
Item {
    id: panel
    objectName: "purgeablePanel"

    property MaintenanceViewModel model

    implicitHeight: model.hasDisk ? grid.implicitHeight : 16

    FreezeNoticeSpinner {
        visible: !panel.model.hasDisk
        width: 16
        height: 16
        running: visible
    }

    GridLayout {
        id: grid
        visible: panel.model.hasDisk
        width: panel.width
        columns: 2
        columnSpacing: 16
        rowSpacing: 4

        KitText { text: qsTr("Sofort frei"); textStyle: "subheadline"; color: Theme.secondaryText }
        KitText {
            objectName: "availableValue"
            text: panel.model.availableText
            textStyle: "subheadline"
            Layout.fillWidth: true
        }
        KitText { text: qsTr("Löschbar"); textStyle: "subheadline"; color: Theme.secondaryText }
        KitText {
            objectName: "purgeableValue"
            text: panel.model.purgeableText
            textStyle: "subheadline"
            bold: true
            Layout.fillWidth: true
        }
        KitText { text: qsTr("Lokale Schnappschüsse"); textStyle: "subheadline"; color: Theme.secondaryText }
        KitText {
            objectName: "snapshotSummary"
            text: panel.model.snapshotSummary
            textStyle: "subheadline"
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
