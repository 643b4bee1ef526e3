import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// The frame every section screen shares: its heading and, while the section
// has nothing to list, the empty state.
Rectangle {
    id: screen

    property string section
    default property alias content: body.data
    property bool isEmpty: true

    color: Theme.paper
    implicitWidth: 640
    implicitHeight: 560

    WindowDragArea {}

    Row {
        id: header
        objectName: "sectionHeader"
        anchors { left: parent.left; top: parent.top; leftMargin: 28; topMargin: 22 }
        spacing: 10
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: SectionInfo.symbol(screen.section)
            size: 20
            color: screen.section === "developer" ? Theme.devAccent : Theme.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: SectionInfo.title(screen.section)
            font: Typography.font("title", true)
            color: Theme.ink
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 12 }
    }

    EmptyStateView {
        objectName: "emptyState"
        visible: screen.isEmpty
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        symbol: SectionInfo.symbol(screen.section)
        title: SectionInfo.emptyTitle(screen.section)
        text: SectionInfo.emptyText(screen.section)
    }
}
