import QtQuick
import Quorvel.Kit

// The kit's select-all box in its count form, with a label of any items
// (a section heading and more) that clicks like the box.
SelectAllCheckbox {
    id: all

    property alias total: all.totalCount
    property alias ticked: all.selectedCount
    default property alias label: labelRow.data

    totalCount: 0
    implicitWidth: indicator.implicitWidth + (labelRow.implicitWidth > 0 ? 7 + labelRow.implicitWidth : 0)
    implicitHeight: Math.max(indicator.implicitHeight, labelRow.implicitHeight)
    // Only the box fades when there is nothing to select; the label keeps its colours.
    opacity: 1
    Binding { target: all.indicator; property: "opacity"; value: all.enabled ? 1 : 0.45 }

    contentItem: Item {
        Row {
            id: labelRow
            x: all.indicator.width + 7
            spacing: 7
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
