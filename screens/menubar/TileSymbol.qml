import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.MenuBar

// A tile's symbol that moves while the tile is highlighted: each name has its
// motion (bounce, breathe, wiggle, pulse; the globe turns). The motion runs in
// whole 1.3-s cycles and comes to rest at the end of the cycle in which the
// highlight went.
Item {
    id: sym
    property string name
    property bool isActive: false
    property real size: 15
    property color color: Theme.ink

    readonly property string motion: name === "sparkles" ? "bounce"
                                   : name === "brain" ? "breathe"
                                   : name === "globe" ? "spin"
                                   : name === "powerplug" || name === "wrench.and.screwdriver" ? "wiggle"
                                   : name === "shippingbox" || name === "shippingbox.and.arrow.backward" ? "bounce"
                                   : "pulse"
    readonly property real speed: name === "sparkles" ? 0.6
                                : name === "powerplug" ? 0.7
                                : name === "wrench.and.screwdriver" ? 0.6
                                : name.startsWith("shippingbox") ? 0.5 : 1
    // The moving part of a cycle; the rest is a pause, so a cycle always ends at rest.
    readonly property int moveMs: Math.min(1300, Math.round(650 / speed))
    readonly property bool running: runner.running

    implicitWidth: 26
    implicitHeight: 26

    CycleRunner { id: runner; cycle: 1.3 }
    onIsActiveChanged: runner.set(isActive)
    Component.onCompleted: runner.set(isActive)
    Component.onDestruction: runner.stop()
    onRunningChanged: if (!running) { icon.y = 0; icon.scale = 1; icon.rotation = 0; icon.opacity = 1 }

    SpinningSymbol {
        anchors.centerIn: parent
        visible: sym.motion === "spin"
        name: sym.name
        size: sym.size
        color: sym.color
        seconds: 2.4
        isActive: sym.running && sym.motion === "spin"
    }

    SymbolIcon {
        id: icon
        objectName: "tileSymbol"
        visible: sym.motion !== "spin"
        x: (parent.width - width) / 2
        name: sym.name
        size: sym.size
        color: sym.color
        width: parent.width
        height: parent.height

        SequentialAnimation {
            running: sym.running && sym.motion === "bounce"
            loops: Animation.Infinite
            NumberAnimation { target: icon; property: "y"; from: 0; to: -3; duration: sym.moveMs / 2; easing.type: Easing.OutQuad }
            NumberAnimation { target: icon; property: "y"; to: 0; duration: sym.moveMs / 2; easing.type: Easing.InQuad }
            PauseAnimation { duration: 1300 - sym.moveMs }
        }
        SequentialAnimation {
            running: sym.running && sym.motion === "breathe"
            loops: Animation.Infinite
            NumberAnimation { target: icon; property: "scale"; from: 1; to: 1.12; duration: 650; easing.type: Easing.InOutSine }
            NumberAnimation { target: icon; property: "scale"; to: 1; duration: 650; easing.type: Easing.InOutSine }
        }
        SequentialAnimation {
            running: sym.running && sym.motion === "wiggle"
            loops: Animation.Infinite
            NumberAnimation { target: icon; property: "rotation"; from: 0; to: -10; duration: sym.moveMs / 4; easing.type: Easing.OutSine }
            NumberAnimation { target: icon; property: "rotation"; to: 10; duration: sym.moveMs / 2; easing.type: Easing.InOutSine }
            NumberAnimation { target: icon; property: "rotation"; to: 0; duration: sym.moveMs / 4; easing.type: Easing.InSine }
            PauseAnimation { duration: 1300 - sym.moveMs }
        }
        SequentialAnimation {
            running: sym.running && sym.motion === "pulse"
            loops: Animation.Infinite
            NumberAnimation { target: icon; property: "opacity"; from: 1; to: 0.4; duration: 650; easing.type: Easing.InOutSine }
            NumberAnimation { target: icon; property: "opacity"; to: 1; duration: 650; easing.type: Easing.InOutSine }
        }
    }
}
