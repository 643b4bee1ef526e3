import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// The application's icon as drawn in its windows: the sparkle on an accent
// squircle.
Rectangle {
    id: icon
    property real size: 40
    width: size
    height: size
    radius: size * 0.26
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.lighter(Theme.accentSolid, 1.25) }
        GradientStop { position: 1; color: Theme.accentSolid }
    }
    Accessible.ignored: true

    SymbolIcon {
        anchors.centerIn: parent
        name: "sparkles"
        size: icon.size * 0.42
        weight: "bold"
        color: "white"
    }
}
