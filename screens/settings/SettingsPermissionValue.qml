import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Settings

// The right side of a permission row: the grant's state and the buttons that
// move it on. A busy button waits for its work beside a spinner.
Row {
    id: value
    required property var row
    signal pressed(string key)

    spacing: row.buttons.length > 1 ? 10 : 12

    Row {
        visible: value.row.value.length > 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        SymbolIcon {
            visible: value.row.tone === "success"
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark.circle.fill"
            size: 14
            color: Theme.successText
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: value.row.value
            bold: value.row.tone === "success"
            color: value.row.tone === "success" ? Theme.successText : Theme.secondaryText
        }
    }

    Repeater {
        model: value.row.buttons
        Row {
            id: slot
            required property var modelData
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            FreezeNoticeSpinner {
                objectName: "permissionBusy-" + slot.modelData.key
                visible: slot.modelData.busy
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                running: visible
            }
            ProminentButton {
                objectName: "permission-" + slot.modelData.key
                visible: slot.modelData.prominent
                anchors.verticalCenter: parent.verticalCenter
                size: "compact"
                text: slot.modelData.title
                enabled: !slot.modelData.busy
                Tooltip.text: slot.modelData.tooltip
                onClicked: value.pressed(slot.modelData.key)
            }
            SecondaryButton {
                objectName: "permission-" + slot.modelData.key
                visible: !slot.modelData.prominent
                anchors.verticalCenter: parent.verticalCenter
                size: "compact"
                text: slot.modelData.title
                enabled: !slot.modelData.busy
                Tooltip.text: slot.modelData.tooltip
                onClicked: value.pressed(slot.modelData.key)
            }
        }
    }
}
