import QtQuick
import Quorvel.Kit

// The one gear of a window: opens the settings at the tab of what it shows.
Rectangle {
    id: gear
    signal clicked()
    objectName: "Quorvel.Einstellungen"
    width: 34
    height: 34
    radius: 9
    color: area.containsMouse ? Theme.accentTint : "transparent"
    border.width: 1
    border.color: area.containsMouse ? Theme.accent : Theme.cardBorder
    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

    // A tab stop: Space or Return act as a click; the ring shows while
    // the user works with the keyboard.
    activeFocusOnTab: true
    Keys.onSpacePressed: gear.clicked()
    Keys.onReturnPressed: gear.clicked()
    Keys.onEnterPressed: gear.clicked()
    FocusRing { controlRadius: 9 }

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Einstellungen")
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: gear.clicked()
    // The keys as this system writes them, as the menus do ("Strg+," here).
    Tooltip.text: qsTr("Einstellungen (⌘,)").replace("⌘,", ShortcutText.of("Ctrl+,"))

    SymbolIcon {
        anchors.centerIn: parent
        name: "gearshape"
        size: 15
        weight: "bold"
        color: Theme.accent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: gear.clicked()
    }
}
