import QtQuick
import Quorvel.Kit
import Quorvel.Screens.MenuBar

// Content that comes and goes: at `draussen` 1 it stands scaled to `zoom`
// about the unit point `anchor`, blurred by 5 and transparent; at 0 it is
// itself. The blur needs shaders: under the software scene graph, and for a
// plain fade, it only scales and fades, and the blur is never loaded.
Item {
    id: root
    property real draussen: 0
    property point anchor: Qt.point(0.5, 0.5)
    property real zoom: 0.85
    property bool blurs: true
    default property alias content: holder.data

    readonly property bool canBlur: blurs && root.GraphicsInfo.api !== GraphicsInfo.Software
                                    && root.GraphicsInfo.api !== GraphicsInfo.Unknown
    readonly property bool blurring: canBlur && draussen > 0
    // Made for the first blur only.
    property Component blur: null
    onBlurringChanged: if (blurring && !blur) blur = Qt.createComponent("MaterializeBlur.qml")
    Component.onCompleted: if (blurring) blur = Qt.createComponent("MaterializeBlur.qml")

    opacity: 1 - draussen
    visible: draussen < 1
    transform: Scale {
        origin.x: root.anchor.x * root.width
        origin.y: root.anchor.y * root.height
        xScale: 1 - (1 - root.zoom) * root.draussen
        yScale: xScale
    }

    Item {
        id: holder
        anchors.fill: parent
        layer.enabled: root.blurring && root.blur !== null
        layer.effect: root.blur
    }
}
