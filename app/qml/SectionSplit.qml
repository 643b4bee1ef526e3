import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// The main window's page for a section: the sidebar and the section's
// screen. Loaded by the window, whose model, sectionScreens and version line
// it uses; a file of its own, so that a window opening on the dashboard
// does not compile it before its first frame.
Item {
    Rectangle {
        id: sidebar
        objectName: "sidebar"
        width: 196
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: Theme.raised
        // It takes the arrows while it or one of its rows has the focus;
        // Tab goes to the rows themselves, which show their ring.
        focus: true
        Keys.onDownPressed: sidebar.step(1)
        Keys.onUpPressed: sidebar.step(-1)

        // The arrows move from the row that has the focus, and the focus
        // goes along to the section they select; with the focus on the
        // column itself they move from the selection.
        function step(offset) {
            const focused = window.activeFocusItem
            const sections = SectionInfo.all
            if (!focused || focused.objectName !== "sidebarRow" || sections.indexOf(focused.section) < 0) {
                model.step(offset)
                return
            }
            const to = sections[Math.max(0, Math.min(sections.length - 1, sections.indexOf(focused.section) + offset))]
            model.select(to)
            for (let i = 0; i < sectionRows.count; ++i) {
                const row = sectionRows.itemAt(i)
                if (row && row.section === to)
                    row.forceActiveFocus(Qt.TabFocusReason)
            }
        }
        WindowDragArea {}
        TapHandler { onTapped: sidebar.forceActiveFocus() }

        // The rows and, at the foot, the version line; a window too
        // short for both scrolls rather than lay one on the other.
        // The regular rows, the dashboard button and the version line as
        // they stand at the top: a shorter column takes the tight rows.
        Column {
            id: regularRow
            visible: false
            spacing: 6
            SymbolIcon { name: SectionInfo.symbol("cleanup"); size: 26 }
            Text { text: SectionInfo.title("cleanup"); font: Typography.font("subheadline", true) }
        }
        readonly property real regularHeight: 8 + (model.dashboardEnabled ? 34 + 8 + 9 + 8 : 0)
                                              + SectionInfo.all.length * (regularRow.implicitHeight + 24)
                                              + (SectionInfo.all.length - 1) * 8 + 16 + sidebarFooter.height + 14
        readonly property bool tight: height < regularHeight

        Flickable {
            id: sidebarScroller
            objectName: "sidebarScroller"
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, sidebarRows.height + 8 + 16 + sidebarFooter.height + 14)
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: sidebarRows
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 10; rightMargin: 10; topMargin: 8 }
                spacing: 8
                DashboardButton {
                    objectName: "dashboardButton"
                    visible: model.dashboardEnabled
                    width: parent.width
                    onClicked: model.showDashboard()
                }
                Item {
                    visible: model.dashboardEnabled
                    width: parent.width
                    height: 9
                    Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: Theme.divider }
                }
                Repeater {
                    id: sectionRows
                    model: SectionInfo.all
                    SidebarRow {
                        required property string modelData
                        objectName: "sidebarRow"
                        width: parent.width
                        tight: sidebar.tight
                        section: modelData
                        count: modelData === "updates" ? window.model.updateCount : 0
                        isSelected: window.model.selection === modelData
                        onClicked: window.model.select(modelData)
                    }
                }
            }
            Loader {
                id: sidebarFooter
                x: 18
                y: sidebarScroller.contentHeight - height - 14
                sourceComponent: versionLink
            }
        }
        Rectangle {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 1
            color: Theme.divider
        }
    }
    Loader {
        objectName: "detail"
        // Also null while the next section's screen is on its way.
        onItemChanged: window.sectionScreen = item
        anchors { left: sidebar.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        asynchronous: true
        source: window.sectionScreens[model.selection] ?? ""
    }
}
