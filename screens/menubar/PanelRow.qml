import QtQuick
import Quorvel.Kit
import Quorvel.Screens.MenuBar

// One command row of the panel: symbol, title and the key hint at the end.
Item {
    id: row
    property var entry: ({})
    property bool isSelected: false
    signal hover(bool inside)
    signal activated()

    readonly property bool isEnabled: entry.enabled === true
    readonly property bool lit: isSelected && isEnabled

    implicitHeight: Math.max(title.implicitHeight, 16) + 14

    Accessible.role: Accessible.Button
    Accessible.name: entry.title || ""
    Accessible.onPressAction: if (row.isEnabled) row.activated()

    Squircle {
        x: 8
        width: parent.width - 16
        height: parent.height
        radius: 9
        color: row.lit ? Theme.selectionFill : "transparent"
    }
    SymbolIcon {
        id: symbol
        x: 18 + (16 - width) / 2
        width: Math.max(16, implicitWidth)
        anchors.verticalCenter: parent.verticalCenter
        name: row.entry.symbol || ""
        size: 12
        color: !row.isEnabled ? Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.6)
             : row.lit ? Theme.accent : Theme.secondaryText
    }
    Text {
        id: title
        x: 18 + 16 + 10
        width: Math.max(0, (hint.visible ? hint.x - 6 : row.width - 18) - x)
        anchors.verticalCenter: parent.verticalCenter
        text: row.entry.title || ""
        textFormat: Text.PlainText
        font: Typography.font("subheadline")
        color: row.isEnabled ? Theme.ink : Theme.secondaryText
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: hint
        visible: text.length > 0
        x: row.width - 18 - implicitWidth
        anchors.verticalCenter: parent.verticalCenter
        text: row.entry.detail || ""
        textFormat: Text.PlainText
        font: Typography.font("caption2")
        color: Theme.secondaryText
    }

    HoverHandler {
        enabled: row.isEnabled
        onHoveredChanged: row.hover(hovered)
    }
    TapHandler {
        enabled: row.isEnabled
        onTapped: row.activated()
    }
}
