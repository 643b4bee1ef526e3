import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// The one header line over all categories: a box for every selectable
// finding and the titles of the three trailing columns.
Item {
    id: header
    objectName: "columnHeader"

    required property CleanupViewModel model

    implicitHeight: Math.max(all.implicitHeight, titles.implicitHeight) + 12

    Squircle {
        anchors.fill: parent
        radius: 10
        color: Theme.neutralTint
    }

    CleanupSelectBox {
        id: all
        objectName: "selectAllBox"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        total: header.model.selectableCount
        ticked: header.model.selectedSelectableCount
        Tooltip.text: qsTr("Alle auswählbaren Einträge in allen Bereichen an- oder abwählen")
        Accessible.name: qsTr("Alle auswählen")
        onSetAll: value => header.model.setAll("", value)
        Text {
            text: Format.upper(qsTr("Alle"))
            font: Typography.font("caption2", true)
            color: Theme.secondaryText
            textFormat: Text.PlainText
        }
    }

    Row {
        id: titles
        anchors { right: parent.right; rightMargin: 15; verticalCenter: parent.verticalCenter }
        spacing: 12
        Accessible.ignored: true
        Repeater {
            model: [
                { text: qsTr("Aktion"), width: header.model.buttonColumn, align: Text.AlignHCenter },
                { text: qsTr("Status"), width: header.model.statusColumn, align: Text.AlignHCenter },
                { text: qsTr("Größe"), width: header.model.sizeColumn, align: Text.AlignRight }
            ]
            Text {
                required property var modelData
                width: modelData.width
                text: Format.upper(modelData.text)
                horizontalAlignment: modelData.align
                font: Typography.font("caption2", true)
                color: Theme.secondaryText
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
    }
}
