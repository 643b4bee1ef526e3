import QtQuick
import Quorvel.Kit

// A tinted box with an icon and a message: tone "hint", "danger" or
// "success". Items declared inside it form the accessory (usually buttons):
// beside the message when everything fits on one line, else below it at the
// trailing edge.
Item {
    id: box

    property string text
    property string tone: "hint"
    default property alias accessory: accessoryRow.data

    readonly property bool hasAccessory: accessoryRow.children.length > 0
    readonly property Item accessoryItem: accessoryRow
    readonly property string symbolName: tone === "danger" ? "exclamationmark.triangle.fill"
                                       : tone === "success" ? "checkmark.circle.fill"
                                       : "info.circle.fill"
    readonly property color iconColor: tone === "danger" ? Theme.danger
                                     : tone === "success" ? Theme.successText
                                     : Theme.hintText
    readonly property color boxColor: tone === "danger" ? Theme.dangerTint
                                    : tone === "success" ? Theme.successTint
                                    : Theme.hintTint

    readonly property real hPad: 12
    readonly property real vPad: 8
    readonly property real messageNaturalWidth: icon.width + 10 + oneLine.advanceWidth
    readonly property bool sideBySide: !hasAccessory
        || hPad * 2 + messageNaturalWidth + 12 + accessoryRow.implicitWidth <= width

    implicitWidth: hPad * 2 + messageNaturalWidth + (hasAccessory ? 12 + accessoryRow.implicitWidth : 0)
    implicitHeight: vPad * 2 + (sideBySide
                                ? Math.max(message.height, accessoryRow.implicitHeight)
                                : message.height + 10 + accessoryRow.implicitHeight)

    Accessible.role: Accessible.Grouping

    TextMetrics {
        id: oneLine
        font: messageText.font
        text: box.text
    }

    Squircle {
        anchors.fill: parent
        radius: 10
        color: box.boxColor
    }

    Item {
        id: message
        x: box.hPad
        y: box.sideBySide ? (box.height - height) / 2 : box.vPad
        width: (box.width - box.hPad * 2) - (box.sideBySide && box.hasAccessory ? 12 + accessoryRow.implicitWidth : 0)
        height: messageText.implicitHeight

        Accessible.role: Accessible.StaticText
        Accessible.name: box.text
        Accessible.ignored: box.text.length === 0

        SymbolIcon {
            id: icon
            name: box.symbolName
            size: 14
            color: box.iconColor
            // Centred on the capitals of the first line, as the platform
            // sets a symbol on a text baseline.
            y: Math.round(messageText.y + messageText.baselineOffset - message.capitals.height / 2 - height / 2)
        }
        FontMetrics {
            id: metrics
            font: messageText.font
        }
        readonly property rect capitals: metrics.tightBoundingRect("H")
        Text {
            id: messageText
            x: icon.width + 10
            width: parent.width - x
            text: box.text
            font: Typography.font("subheadline", false)
            color: Theme.ink
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }

    Row {
        id: accessoryRow
        spacing: 8
        x: box.width - box.hPad - implicitWidth
        y: box.sideBySide ? (box.height - implicitHeight) / 2 : message.y + message.height + 10
    }
}
