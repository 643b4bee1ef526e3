import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Dashboard

// A symbol typed in from the leading edge with a blinking caret, then shown
// whole again.
Item {
    id: host
    property string symbol
    property bool isActive: false
    property real size: 17
    property string weight: "regular"
    property color color: Theme.ink
    readonly property alias typing: typed

    implicitWidth: whole.implicitWidth
    implicitHeight: whole.implicitHeight

    TypedCode { id: typed; isActive: host.isActive }
    Component.onCompleted: typed.appear()
    Component.onDestruction: typed.disappear()

    SymbolIcon {
        id: whole
        width: host.width
        height: host.height
        name: host.symbol
        size: host.size
        weight: host.weight
        color: host.color
    }
    ShaderEffectSource {
        // Only the leading part typed so far.
        sourceItem: whole
        hideSource: true
        opacity: typed.shownShare > 0 ? 1 : 0
        width: host.width * typed.shownShare
        height: host.height
        sourceRect: Qt.rect(0, 0, width, height)
    }
    Rectangle {
        objectName: "caret"
        width: 2
        height: host.height * 0.78
        x: Math.min(host.width * typed.shownShare + 2.5, host.width + 1)
        y: host.height * 0.11
        color: host.color
        opacity: typed.caret ? 1 : 0
    }
}
