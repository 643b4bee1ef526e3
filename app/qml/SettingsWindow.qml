import QtQuick
import QtQuick.Window
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Settings

// The settings window: fixed size, placed beside the main window each time
// it opens. The cleanup model recognises it by its title. Escape and the
// close keys close it.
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
    // As the help and About windows: Escape and the close keys close it. A
    // question or sheet over the page answers its own Escape first.
    Shortcut {
        objectName: "settingsCloseKeys"
        sequences: [StandardKey.Close, "Escape"]
        onActivated: window.close()
    }
    // Made ahead while hidden: builds a page a call, true while more is to build.
    function prepare() { return view.prepare() }

    SettingsView {
        id: view
        anchors.fill: parent
    }
    SettingsPlacement { id: placement }
}
