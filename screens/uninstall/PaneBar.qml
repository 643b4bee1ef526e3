import QtQuick
import QtQuick.Layouts
import Quorvel.Kit

// The foot of the detail pane: a divider, then one row on the raised colour.
Rectangle {
    id: bar
    property real sidePadding: 24
    default property alias content: row.data

    color: Theme.raised
    implicitHeight: row.implicitHeight + 24 + 1

    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.divider }
    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; verticalCenterOffset: 0.5 }
        anchors.leftMargin: bar.sidePadding
        anchors.rightMargin: bar.sidePadding
        spacing: 14
    }
}
