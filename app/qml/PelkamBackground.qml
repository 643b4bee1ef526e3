import QtQuick
import QtQuick.Shapes
import Quorvel.Kit

// The dashboard's backdrop: paper with two soft elliptical light spots.
Rectangle {
    id: bg
    color: Theme.paper

    component Spot: Shape {
        id: spot
        property real cx
        property real cy
        property real reach
        property color inner
        property color middle
        anchors.fill: parent
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: spot.width * spot.cx; centerY: spot.height * spot.cy
                focalX: centerX; focalY: centerY
                centerRadius: Math.max(spot.width, spot.height) * spot.reach
                GradientStop { position: 0; color: spot.inner }
                GradientStop { position: 0.5; color: spot.middle }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 0
            PathLine { x: spot.width; y: 0 }
            PathLine { x: spot.width; y: spot.height }
            PathLine { x: 0; y: spot.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Spot {
        cx: 0.18; cy: 0.22; reach: 0.6
        inner: Theme.isDark ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(18 / 255, 58 / 255, 94 / 255, 0.26)
        middle: Theme.isDark ? Qt.rgba(1, 1, 1, 0.0315) : Qt.rgba(18 / 255, 58 / 255, 94 / 255, 0.091)
    }
    Spot {
        cx: 0.9; cy: 0.74; reach: 0.64
        inner: Theme.isDark ? Qt.rgba(0, 0, 0, 0.22) : Qt.rgba(228 / 255, 238 / 255, 247 / 255, 0.9)
        middle: Theme.isDark ? Qt.rgba(0, 0, 0, 0.077) : Qt.rgba(228 / 255, 238 / 255, 247 / 255, 0.315)
    }
}
