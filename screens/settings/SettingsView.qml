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
                id: sidebarRows
                model: selection.tabs
                SettingsSidebarRow {
                    required property var modelData
                    required property int index
                    width: parent.width
                    tab: modelData.value
                    title: modelData.title
                    symbol: modelData.symbol
                    isSelected: selection.shownTab === modelData.value
                    onClicked: selection.select(modelData.value)
                    // The arrows open the neighbouring page and take the focus there.
                    onStep: by => {
                        const next = sidebarRows.itemAt(index + by)
                        if (!next)
                            return
                        next.forceActiveFocus(Qt.TabFocusReason)
                        next.clicked()
                    }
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

    // Two pages: the one of the shown tab and one kept aside, so that going
    // to the tab of the page aside only swaps them. A window made ahead
    // builds the page it would open on and, aside, the Mavrix page that the
    // menu-bar panel's gear opens.
    SettingsPage {
        id: firstPage
        isCurrent: view.page === firstPage
        visible: view.drawingAside !== isCurrent
        anchors { left: line.right; right: parent.right; top: parent.top; bottom: footer.top }
    }
    SettingsPage {
        id: secondPage
        isCurrent: view.page === secondPage
        visible: view.drawingAside !== isCurrent
        anchors { left: line.right; right: parent.right; top: parent.top; bottom: footer.top }
    }
    property Item page: firstPage
    readonly property Item pageAside: page === firstPage ? secondPage : firstPage

    // The shown tab's page: the page aside when it holds that tab, else the
    // current page takes the tab.
    function showTab(tab) {
        if (page.tab !== tab && pageAside.tab === tab && pageAside.isBuilt) {
            const before = page
            page = pageAside
            before.shown = false
            page.shown = selection.windowVisible
        } else {
            page.tab = tab
        }
    }

    // The page follows the selection while the window is on screen. A
    // closing window keeps its page until it shows again, so that reopening
    // on the same tab builds nothing anew; coming on screen, the page takes
    // its tab before it counts as shown, so that only that tab is built.
    property bool closing: false
    // Made ahead while hidden, a part a call, each drawn once after it:
    // the page it would open on, then the Mavrix page aside (shown for that
    // drawing only); true while more is to do.
    property bool drawingAside: false
    function prepare() {
        if (selection.windowVisible) {
            drawingAside = false
            return false
        }
        if (!page.prepared) {
            page.tab = selection.shownTab
            page.prepared = true
            return page.tab !== "developer"
        }
        if (!pageAside.prepared) {
            pageAside.tab = "developer"
            pageAside.prepared = true
            drawingAside = true
            return true
        }
        drawingAside = false
        return false
    }
    function windowClosing() {
        closing = true
        selection.windowClosing()
    }
    Connections {
        target: selection
        function onTabChanged() {
            if (selection.windowVisible && !view.closing)
                view.showTab(selection.shownTab)
        }
        function onWindowVisibleChanged() {
            if (selection.windowVisible) {
                // Shown in the middle of its preparation: the page of its tab, not the one being drawn.
                view.drawingAside = false
                view.closing = false
                view.showTab(selection.shownTab)
            }
            view.page.shown = selection.windowVisible
        }
    }

    SettingsFooter {
        id: footer
        anchors { left: line.right; right: parent.right; bottom: parent.bottom }
        onCloseRequested: if (view.Window.window) view.Window.window.close()
    }
}
