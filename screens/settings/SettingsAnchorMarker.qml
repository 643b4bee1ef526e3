import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Settings

// The light behind a heading or row that a jump can name: a tinted squircle
// reaching 10 points beyond its view at the sides and 6 above and below,
// shown while the navigator lights its anchor. The view's layout stays.
Squircle {
    property string anchor
    // The marked view: the parent, or a sibling.
    property Item target: parent
    readonly property bool sizesCardRow: false

    readonly property bool lit: anchor.length > 0 && SettingsNavigator.highlighted === anchor

    anchors.fill: target
    anchors.leftMargin: -10
    anchors.rightMargin: -10
    anchors.topMargin: -6
    anchors.bottomMargin: -6
    z: -1
    radius: 8
    color: Theme.accentTint
    enabled: false
    visible: opacity > 0
    opacity: lit ? 1 : 0
    Accessible.ignored: true
    Behavior on opacity {
        enabled: !KitEnvironment.reduceMotion
        NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
    }
}
