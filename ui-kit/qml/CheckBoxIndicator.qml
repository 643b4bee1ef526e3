import QtQuick
import Quorvel.Kit

// The drawn box of the kit's checkboxes: unticked, ticked or mixed.
Item {
    id: indicator

    property int checkState: Qt.Unchecked
    property bool hovered: false
    property bool hasFocus: false

    readonly property bool filled: checkState !== Qt.Unchecked
    readonly property bool hoverFill: hovered && enabled

    implicitWidth: 16
    implicitHeight: 16

    Squircle {
        anchors.fill: parent
        radius: 4.5
        color: indicator.filled ? (indicator.hoverFill ? Theme.accentSolidHover : Theme.accentSolid) : Theme.raised
        borderWidth: indicator.filled ? 0 : 1
        borderColor: indicator.hoverFill ? Theme.accent : Theme.cardBorder
    }
    // One glyph per state, shown or hidden: a box that changes state never
    // lays out a new glyph.
    SymbolIcon {
        anchors.centerIn: parent
        name: "checkmark"
        size: 9
        weight: "bold"
        color: "white"
        visible: indicator.checkState === Qt.Checked
    }
    SymbolIcon {
        anchors.centerIn: parent
        name: "minus"
        size: 9
        weight: "bold"
        color: "white"
        visible: indicator.checkState === Qt.PartiallyChecked
    }
    FocusRing {
        target: parent
        hasFocus: indicator.hasFocus
        controlRadius: 4.5
    }
}
