import QtQuick
import Quorvel.Kit

// A small pill-shaped label. With fixedWidth it is exactly that wide and its
// text may shrink to 75 % before it is cut off at the end; without it the
// badge hugs its text. A non-empty explanation is its tooltip.
Item {
    id: badge

    property string text
    property color foreground: Theme.badgeText
    property color background: Theme.badgeFill
    property real fixedWidth: -1
    property string explanation
    // Whether the explanation follows the pointer (see Tooltip.watchesPointer).
    property bool watchesPointer: true
    // The label painted with the pill as one picture, for long lists of rows.
    property bool paintsLabel: false

    implicitWidth: fixedWidth >= 0 ? fixedWidth : label.implicitWidth + 22
    implicitHeight: label.implicitHeight + 12

    Tooltip.text: explanation
    Tooltip.watchesPointer: watchesPointer
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.description: explanation
    Accessible.ignored: text.length === 0

    Squircle {
        anchors.fill: parent
        capsule: true
        color: badge.background
        text: badge.paintsLabel ? badge.text : ""
        font: label.font
        textColor: badge.foreground
        textPadding: 11
        minimumPixelSize: badge.fixedWidth >= 0 ? label.minimumPixelSize : 0
    }

    Text {
        id: label
        visible: !badge.paintsLabel
        x: 11
        y: 6
        width: badge.fixedWidth >= 0 ? badge.fixedWidth - 22 : implicitWidth
        // A text shrunk to fit stays centred in the full-size line.
        height: implicitHeight
        verticalAlignment: Text.AlignVCenter
        text: badge.text
        font: Typography.font("caption2", true)
        color: badge.foreground
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: badge.fixedWidth >= 0 ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: 9
        elide: badge.fixedWidth >= 0 ? Text.ElideRight : Text.ElideNone
        Accessible.ignored: true
    }
}
