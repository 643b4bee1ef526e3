import QtQuick
import Quorvel.Kit

// One row's part of a card in the updates list: the card's fill and border
// along the row, its rounded ends on the card's first and last row, and the
// divider below every row but the last. The row goes inside; the piece is
// as tall as the row and its divider.
Item {
    id: piece

    property bool first: true
    property bool last: true
    // The row inside, for the height.
    property Item row: null
    readonly property bool isCardPiece: true

    implicitHeight: (row ? row.implicitHeight : 0) + (last ? 0 : 1)

    // A card's ends are the rounded ends of one shape that runs past the
    // row's open side, cut at the row's edge; between them the card is a
    // plain fill with its two side lines, which draws fastest.
    readonly property bool end: first || last
    Item {
        anchors.fill: parent
        z: -1
        visible: piece.end
        clip: !(piece.first && piece.last)
        Squircle {
            readonly property real over: 2 * 14 + 2
            x: 0
            y: piece.first ? 0 : -over
            width: parent.width
            height: parent.height + (piece.first ? 0 : over) + (piece.last ? 0 : over)
            radius: 14
            color: Theme.raised
            borderWidth: 1
            borderColor: Theme.cardBorder
        }
        Accessible.ignored: true
    }
    // The side lines are the border colour showing either side of the fill.
    Rectangle {
        anchors.fill: parent
        z: -1
        visible: !piece.end
        color: Theme.cardBorder
        Accessible.ignored: true
        Rectangle { x: 1; width: parent.width - 2; height: parent.height; color: Theme.raised }
    }

    Rectangle {
        visible: !piece.last
        x: 14
        width: piece.width - 14
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.divider
        Accessible.ignored: true
    }
}
