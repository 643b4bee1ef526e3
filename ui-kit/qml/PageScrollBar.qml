import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The vertical scroll bar of the app's scrolling pages: a thin rounded thumb
// that shows while scrolling or under the pointer. Attach it to a Flickable.
T.ScrollBar {
    id: bar
    readonly property Flickable view: parent as Flickable

    policy: view && view.contentHeight > view.height ? T.ScrollBar.AsNeeded : T.ScrollBar.AlwaysOff
    padding: 2
    minimumSize: 0.08
    interactive: true
    hoverEnabled: true
    implicitWidth: hovered || pressed ? 11 : 9

    contentItem: Rectangle {
        implicitWidth: 6
        radius: width / 2
        color: Theme.secondaryText
        opacity: bar.pressed ? 0.7 : bar.hovered ? 0.55 : bar.active ? 0.4 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
}
