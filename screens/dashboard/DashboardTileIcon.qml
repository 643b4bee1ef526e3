import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Dashboard

// A tile's section symbol with its section's own motion while `active`.
Item {
    id: icon
    property string section
    property bool active: false
    property color color: Theme.ink
    readonly property string name: SectionInfo.symbol(section)

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        anchors.centerIn: parent
        sourceComponent: {
            switch (icon.section) {
            case "cleanup": return sparkling
            case "maintenance": return wiggling
            case "updates": return spinning
            case "uninstall": return rocking
            case "developer": return typing
            }
            return still
        }
    }

    Component {
        id: still
        SymbolIcon { name: icon.name; size: 17; color: icon.color }
    }
    Component {
        id: sparkling
        HeldMotion {
            id: held
            isActive: icon.active
            cycle: 1.3
            SymbolIcon {
                id: sparkles
                name: icon.name
                size: 17
                color: icon.color
                // Colour pulse and a bounce, each once per cycle.
                SequentialAnimation on opacity {
                    running: held.running
                    loops: Animation.Infinite
                    NumberAnimation { to: 0.45; duration: 325; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: 1; duration: 325; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: 0.45; duration: 325; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: 1; duration: 325; easing.type: Easing.InOutQuad }
                }
                SequentialAnimation on scale {
                    running: held.running
                    loops: Animation.Infinite
                    NumberAnimation { to: 1.18; duration: 260; easing.type: Easing.OutQuad }
                    NumberAnimation { to: 1; duration: 420; easing.type: Easing.OutBounce }
                    PauseAnimation { duration: 620 }
                }
            }
            onRunningChanged: if (!running) { sparkles.opacity = 1; sparkles.scale = 1 }
        }
    }
    Component {
        id: wiggling
        HeldMotion {
            id: held
            isActive: icon.active
            cycle: 1.3
            SymbolIcon {
                id: wrench
                name: icon.name
                size: 17
                color: icon.color
                SequentialAnimation on rotation {
                    running: held.running
                    loops: Animation.Infinite
                    NumberAnimation { to: -14; duration: 150; easing.type: Easing.OutQuad }
                    NumberAnimation { to: 11; duration: 200; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: -7; duration: 180; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: 3; duration: 160; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: 0; duration: 160; easing.type: Easing.OutQuad }
                    PauseAnimation { duration: 450 }
                }
            }
            onRunningChanged: if (!running) wrench.rotation = 0
        }
    }
    Component {
        id: spinning
        SpinningSymbol { name: icon.name; isActive: icon.active; seconds: 1.6; size: 17; color: icon.color }
    }
    Component {
        id: rocking
        RockingTrash { symbol: icon.name; isActive: icon.active; size: 17; color: icon.color }
    }
    Component {
        id: typing
        TypedCodeSymbol { symbol: icon.name; isActive: icon.active; size: 17; color: icon.color }
    }
}
