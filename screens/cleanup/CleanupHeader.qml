import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// The top of the list: summary card, Full Disk Access hint, report box and
// the column header, at the content's spacing.
Item {
    id: header

    required property Item screen
    readonly property CleanupViewModel vm: screen.model

    implicitHeight: column.y + column.height
    // Its content sits inside its margins; clipping lets a press on the rows
    // below skip every item up here.
    clip: true

    Column {
        id: column
        x: header.screen.pad
        y: header.screen.pad
        width: header.width - header.screen.pad * 2
        spacing: header.screen.gap

        CleanupSummary { width: parent.width; model: header.vm }

        HintBox {
            objectName: "fullDiskAccessHint"
            visible: !header.vm.hasFullDiskAccess
            width: parent.width
            tone: "hint"
            text: qsTr("Ohne Festplattenvollzugriff kann Quorvel den Papierkorb, die Zwischenspeicher mancher Apps und weitere geschützte Orte nicht prüfen. Quorvel steht bereits in der Liste – dort nur den Schalter einschalten.")
            SecondaryButton {
                text: qsTr("Festplattenvollzugriff öffnen")
                size: "compact"
                onClicked: header.vm.openFullDiskAccess()
            }
        }

        CleanupReportBox {
            visible: header.vm.hasReport || opacity > 0
            width: parent.width
            model: header.vm
        }

        CleanupColumnHeader {
            visible: header.vm.showsCategories
            width: parent.width
            model: header.vm
        }
    }
}
