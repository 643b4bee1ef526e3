import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Shell
import Quorvel.Screens.Dashboard

// The window "main": the dashboard page or the sidebar with the screen of
// one section, under a header bar with the app header and one gear. A
// section's screen is compiled and made when it is first shown, off the
// window's frames: the window's first frame waits only for the dashboard.
ApplicationWindow {
    id: window
    objectName: "main"
    property alias model: model
    // The screen of the shown section; one with a headerAccessory (the
    // uninstall section's search field) gets it into the header bar.
    property var sectionScreen: null
    // Each section's screen, by the section's raw value.
    readonly property var sectionScreens: ({
        cleanup: "qrc:/qt-project.org/imports/Quorvel/Screens/Cleanup/CleanupView.qml",
        maintenance: "qrc:/qt-project.org/imports/Quorvel/Screens/Maintenance/MaintenanceView.qml",
        updates: "qrc:/qt-project.org/imports/Quorvel/Screens/Updates/UpdatesView.qml",
        uninstall: "qrc:/qt-project.org/imports/Quorvel/Screens/Uninstall/UninstallView.qml",
        developer: "qrc:/qt-project.org/imports/Quorvel/Screens/Developer/DeveloperView.qml"
    })

    title: model.windowTitle
    width: 1240
    height: 800
    minimumWidth: 960
    minimumHeight: 640
    color: Theme.paper

    MainWindowModel { id: model }

    WindowSizing {
        modeName: model.windowMode
        layout: typeof appLayout === "undefined" ? null : appLayout
    }

    background: Loader {
        sourceComponent: model.dashboardShown ? dashboardBackdrop : plainBackdrop
        Component { id: dashboardBackdrop; PelkamBackground {} }
        Component { id: plainBackdrop; Rectangle { color: Theme.paper } }
    }

    menuBar: MenuBar {
        background: Rectangle {
            implicitHeight: 30
            color: Theme.raised
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.divider }
        }
        delegate: MenuBarItem {
            id: menuItem
            contentItem: Text {
                text: menuItem.text
                font: Typography.font("subheadline")
                color: Theme.ink
                textFormat: Text.PlainText
            }
            background: Rectangle { color: menuItem.highlighted ? Theme.neutralTint : "transparent"; radius: 6 }
        }
        KitMenu {
            id: appMenu
            title: qsTr("Quorvel")
            Action { text: qsTr("Über Quorvel"); onTriggered: ShellActions.showAbout() }
            // A disabled item takes no pointer: the reason hangs on its frame.
            Item {
                objectName: "checkForUpdatesItem"
                implicitWidth: checkItem.implicitWidth
                implicitHeight: checkItem.implicitHeight
                Tooltip.text: SelfUpdater.unavailableReason
                KitMenuItem {
                    id: checkItem
                    anchors.fill: parent
                    text: qsTr("Nach Updates suchen …")
                    enabled: SelfUpdater.canCheck
                    onTriggered: {
                        appMenu.dismiss()
                        SelfUpdater.checkForUpdates()
                    }
                }
            }
            KitMenuSeparator {}
            Action { text: qsTr("Einstellungen …"); shortcut: "Ctrl+,"; onTriggered: gear.clicked() }
            KitMenuSeparator {}
            Action { text: qsTr("Quorvel beenden"); shortcut: StandardKey.Quit; onTriggered: ShellActions.requestQuit() }
        }
        KitMenu {
            title: qsTr("Fenster")
            Action { text: qsTr("Schließen"); shortcut: StandardKey.Close; onTriggered: window.close() }
            Action { text: qsTr("Dashboard"); enabled: model.dashboardEnabled; onTriggered: model.showDashboard() }
        }
        KitMenu {
            title: qsTr("Hilfe")
            Action { objectName: "helpCommand"; text: qsTr("Quorvel-Hilfe"); shortcut: "Ctrl+?"; onTriggered: ShellActions.open("hilfe") }
        }
    }

    header: Rectangle {
        objectName: "headerBar"
        implicitHeight: 56
        color: model.dashboardShown ? "transparent" : Theme.raised
        WindowDragArea {}
        AppHeader {
            visible: !model.dashboardShown
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            section: model.selection
        }
        Loader {
            objectName: "headerAccessory"
            anchors { right: gear.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            active: !model.dashboardShown && !!window.sectionScreen && !!window.sectionScreen.headerAccessory
            sourceComponent: active ? window.sectionScreen.headerAccessory : null
        }
        GearButton {
            id: gear
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            onClicked: {
                model.requestSettingsTab()
                ShellActions.showSettings()
            }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.divider
            visible: !model.dashboardShown
        }
    }

    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
        sourceComponent: model.dashboardShown ? dashboardPage : splitView
    }

    Component {
        id: dashboardPage
        Dashboard {
            footer: versionLink
            onOpen: section => model.openFromDashboard(section)
        }
    }

    // By address: only a window that shows a section compiles it.
    Component {
        id: splitView
        Loader { source: "SectionSplit.qml" }
    }

    // The version line belongs to each page's layout, below its content,
    // so that no card or row ever lies under it.
    Component {
        id: versionLink
        CopyrightLink {
            objectName: "versionLine"
            versionLine: model.versionLine
            fullVersion: model.fullVersion
            legalNotice: model.legalNotice
            onClicked: {
                model.requestAboutTab()
                ShellActions.showSettings()
            }
        }
    }

    RewardOverlay { anchors.fill: parent }
}
