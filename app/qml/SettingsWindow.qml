import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Settings

// The settings window: fixed size, placed beside the main window each time
// it opens. The cleanup model recognises it by its title.
Window {
    id: window
    objectName: "settings"
    property alias view: view
    property alias layout: placement.layout

    title: qsTr("Einstellungen")
    width: 820
    height: 740
    minimumWidth: 820
    maximumWidth: 820
    minimumHeight: 740
    maximumHeight: 740
    color: Theme.settingsPage

    onClosing: view.windowClosing()
    // Made ahead while hidden: builds a page a call, true while more is to build.
    function prepare() { return view.prepare() }

    SettingsView {
        id: view
        anchors.fill: parent
    }
    SettingsPlacement { id: placement }
}
