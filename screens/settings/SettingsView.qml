import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Settings

// The content of the settings window: the sidebar with the nine pages, the
// page of the chosen tab, and the footer with the close button.
Rectangle {
    id: view

    property alias selection: selection

    implicitWidth: 820
    implicitHeight: 740
    color: Theme.settingsPage

    SettingsSelection {
        id: selection
        // A window only stepped aside for a moment keeps its page.
        windowVisible: view.Window.visibility !== Window.Hidden || WindowOrder.orderedOut(view.Window.window)
    }

    Rectangle {
        id: sidebar
        objectName: "settingsSidebar"
        width: 196
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: Theme.settingsBar
        Accessible.role: Accessible.PageTabList
        Accessible.name: qsTr("Einstellungsbereiche")
        WindowDragArea {}

        Column {
            anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 16; bottomMargin: 12 }
            spacing: 4
            Repeater {
                model: selection.tabs
                SettingsSidebarRow {
                    required property var modelData
                    width: parent.width
                    tab: modelData.value
                    title: modelData.title
                    symbol: modelData.symbol
                    isSelected: selection.shownTab === modelData.value
                    onClicked: selection.select(modelData.value)
                }
            }
        }
    }
    Rectangle {
        id: line
        anchors { left: sidebar.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: Theme.cardBorder
        Accessible.ignored: true
    }

    SettingsPage {
        id: page
        objectName: "settingsPage"
        anchors { left: line.right; right: parent.right; top: parent.top; bottom: footer.top }
    }

    // The page follows the selection while the window is on screen. A
    // closing window keeps its page until it shows again, so that reopening
    // on the same tab builds nothing anew; coming on screen, the page takes
    // its tab before it counts as shown, so that only that tab is built.
    property bool closing: false
    function windowClosing() {
        closing = true
        selection.windowClosing()
    }
    Connections {
        target: selection
        function onTabChanged() {
            if (selection.windowVisible && !view.closing)
                page.tab = selection.shownTab
        }
        function onWindowVisibleChanged() {
            if (selection.windowVisible) {
                view.closing = false
                page.tab = selection.shownTab
            }
            page.shown = selection.windowVisible
        }
    }

    SettingsFooter {
        id: footer
        anchors { left: line.right; right: parent.right; bottom: parent.bottom }
        onCloseRequested: if (view.Window.window) view.Window.window.close()
    }
}
