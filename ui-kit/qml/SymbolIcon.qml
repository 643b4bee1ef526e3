import QtQuick
import Quorvel.Kit

// A named platform symbol ("trash", "checkmark.circle.fill") from the kit's
// symbol table; an unknown name shows a visible placeholder. `size` is the
// symbol's point size as the platform means it and `weight` its weight
// ("ultralight" … "black"), which picks the icon face; a `.fill` name is drawn
// filled. The icon font's outlines fill about 0.8 of the em, the platform's
// symbols about 1.15 of the point size, hence the factor.
Text {
    property string name
    property real size: 15
    property string weight: "regular"
    readonly property bool isPlaceholder: !Symbols.isKnown(name)

    text: Symbols.text(name)
    font.family: Symbols.familyFor(name, weight)
    font.pixelSize: Math.round(size * 1.4)
    color: Theme.ink
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
