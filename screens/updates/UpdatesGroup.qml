import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// A collapsible group of compact rows: a header that toggles the group's
// stored open state, and while open its card with the footer.
Column {
    id: group

    property UpdatesViewModel view
    property string group
    property string title
    property string footer
    property var rows
    property bool isOpen: false

    visible: rows && rows.count > 0
    spacing: 8

    Item {
        objectName: "groupHeader"
        width: headerRow.implicitWidth + 8
        height: headerRow.implicitHeight + 4
        Accessible.role: Accessible.Button
        Accessible.name: group.view.groupAccessibleName(group.title, group.rows ? group.rows.count : 0, group.isOpen)
        Accessible.onPressAction: group.view.toggleGroup(group.group)
        Row {
            id: headerRow
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 12
                weight: "bold"
                color: Theme.secondaryText
                rotation: group.isOpen ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: KitEnvironment.reduceMotion ? 0 : 200; easing.type: Easing.OutCubic } }
            }
            SectionHeader {
                anchors.verticalCenter: parent.verticalCenter
                text: group.title + " (" + (group.rows ? group.rows.count : 0) + ")"
            }
        }
        TapHandler { onTapped: group.view.toggleGroup(group.group) }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    CardSection {
        visible: group.isOpen
        width: parent.width
        footer: group.footer
        Repeater {
            model: group.isOpen ? group.rows : null
            CompactRowSlot {
                width: parent ? parent.width : 0
                view: group.view
            }
        }
    }
}
