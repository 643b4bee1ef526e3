import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// A select-all box over counts kept by the model: ticked when all of
// `total` are selected, mixed when some are; a click emits setAll(value).
// With nothing to select it is unticked and disabled.
T.AbstractButton {
    id: all

    property int total: 0
    property int ticked: 0
    default property alias label: labelRow.data
    signal setAll(bool value)

    readonly property int checkState: total === 0 || ticked === 0 ? Qt.Unchecked
                                    : ticked >= total ? Qt.Checked : Qt.PartiallyChecked

    enabled: total > 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: box.implicitWidth + (labelRow.implicitWidth > 0 ? 7 + labelRow.implicitWidth : 0)
    implicitHeight: Math.max(box.implicitHeight, labelRow.implicitHeight)

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checkState === Qt.Checked
    Accessible.checkStateMixed: checkState === Qt.PartiallyChecked

    onClicked: setAll(checkState !== Qt.Checked)
    onDoubleClicked: setAll(checkState !== Qt.Checked)

    indicator: CheckBoxIndicator {
        id: box
        x: 0
        y: (all.height - height) / 2
        checkState: all.checkState
        hovered: all.hovered
        hasFocus: all.activeFocus
        opacity: all.enabled ? 1 : 0.45
    }

    contentItem: Item {
        Row {
            id: labelRow
            x: box.width + 7
            spacing: 7
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
