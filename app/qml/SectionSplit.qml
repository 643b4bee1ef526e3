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
        focus: true
        activeFocusOnTab: true
        Keys.onDownPressed: model.step(1)
        Keys.onUpPressed: model.step(-1)
        WindowDragArea {}
        TapHandler { onTapped: sidebar.forceActiveFocus() }

        // The rows and, at the foot, the version line; a window too
        // short for both scrolls rather than lay one on the other.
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
                    model: SectionInfo.all
                    SidebarRow {
                        required property string modelData
                        objectName: "sidebarRow"
                        width: parent.width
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
