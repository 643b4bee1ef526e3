import QtQuick
import Quorvel.Kit

// One row of a CardSection: full card width, content at the leading edge,
// 14 points of side padding and a minimum height that follows the density.
// A divider, indented 14 points, follows every row but the last.
Item {
    id: row

    default property alias content: holder.data
    readonly property bool isCardRow: true
    property bool compact: KitEnvironment.compact

    readonly property real vPad: compact ? 4 : 7
    readonly property real minHeight: compact ? 26 : 32
    readonly property bool isLast: {
        const siblings = parent ? parent.children : []
        for (let i = siblings.length - 1; i >= 0; --i) {
            const s = siblings[i]
            if (s.isCardRow === true && s.visible)
                return s === row
        }
        return true
    }

    // The content's size from its children's own sizes, not from
    // childrenRect: a child centred in the holder moves when the holder
    // grows, and childrenRect would follow it round a binding loop.
    readonly property size contentSize: {
        let w = 0
        let h = 0
        const items = holder.children
        for (let i = 0; i < items.length; ++i) {
            const c = items[i]
            // A decoration drawn around the content does not size the row.
            if (!c.visible || c.sizesCardRow === false)
                continue
            w = Math.max(w, c.implicitWidth > 0 ? c.implicitWidth : c.width)
            h = Math.max(h, c.implicitHeight > 0 ? c.implicitHeight : c.height)
        }
        return Qt.size(w, h)
    }

    width: parent ? parent.width : implicitWidth
    implicitWidth: contentSize.width + 28
    implicitHeight: Math.max(minHeight, contentSize.height) + vPad * 2 + (isLast ? 0 : 1)

    Item {
        id: holder
        x: 14
        y: row.vPad
        width: row.width - 28
        height: Math.max(row.minHeight, row.contentSize.height)
    }

    Rectangle {
        visible: !row.isLast
        x: 14
        width: row.width - 14
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.divider
        Accessible.ignored: true
    }
}
