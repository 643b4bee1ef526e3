import QtQuick
import Quorvel.Kit

// A named platform symbol ("trash", "checkmark.circle.fill") from the kit's
// symbol table; an unknown name shows a visible placeholder. `size` is the
// symbol's point size as the platform means it; the icon font draws its
// glyphs smaller than the em, hence the factor.
Text {
    property string name
    property real size: 15

    text: Symbols.text(name)
    font.family: Symbols.family
    font.pixelSize: Math.round(size * 1.2)
    color: Theme.ink
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
