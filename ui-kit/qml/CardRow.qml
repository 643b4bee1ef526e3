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

    width: parent ? parent.width : implicitWidth
    implicitWidth: holder.childrenRect.width + 28
    implicitHeight: Math.max(minHeight, holder.childrenRect.height) + vPad * 2 + (isLast ? 0 : 1)

    Item {
        id: holder
        x: 14
        y: row.vPad
        width: row.width - 28
        height: Math.max(row.minHeight, childrenRect.height)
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
