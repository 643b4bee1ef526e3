import QtQuick
import Quorvel.Kit

// The card shared by the floating and the freeze notice: a 36 × 36 badge
// beside a bold title and a message (and, optionally, a footer such as a
// button row), on a raised squircle with an accent outline. 464 wide with its
// 2 margin; its height follows the texts. Laid out by bindings alone, so its
// height is known at once after a change. A plain card (no compositor to
// show a shadow through) draws none: its window takes the squircle's shape.
Item {
    id: card

    property string title
    property string message
    property real spacing: 6
    property Component badge
    property Component footer
    property real footerHeight: 0
    property bool plain: false

    readonly property real contentWidth: 460 - 32
    readonly property real textWidth: contentWidth - 36 - 14
    readonly property bool hasMessage: message.length > 0
    readonly property real textBottom: hasMessage ? messageText.y + messageText.height : titleText.height
    readonly property real textHeight: footer ? footerItem.y + footerHeight : textBottom

    implicitWidth: 464
    implicitHeight: plate.height + 4

    // The panel's shadow, soft and a little dropped.
    Squircle {
        visible: !card.plain
        x: plate.x - 24
        y: plate.y - 24 + 6
        width: plate.width + 48
        height: plate.height + 48
        inset: 24
        radius: 16
        color: "transparent"
        glowColor: Theme.isDark ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(0.06, 0.1, 0.15, 0.22)
        glowRadius: 18
    }

    Squircle {
        id: plate
        x: 2
        y: 2
        width: 460
        height: Math.max(36, card.textHeight) + 32
        radius: 16
        color: Theme.raised
        borderColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
        borderWidth: 1.5

        Loader {
            x: 16
            y: 16
            width: 36
            height: 36
            sourceComponent: card.badge
        }

        Item {
            x: 16 + 36 + 14
            y: 16
            width: card.textWidth
            height: card.textHeight

            Text {
                id: titleText
                width: parent.width
                text: card.title
                font: Typography.font("headline", true)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            Text {
                id: messageText
                y: titleText.height + card.spacing
                width: parent.width
                visible: card.hasMessage
                text: card.message
                font: Typography.font("subheadline", false)
                color: Theme.secondaryText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.08
                Accessible.ignored: true
            }
            Loader {
                id: footerItem
                y: card.textBottom + card.spacing
                width: parent.width
                height: card.footerHeight
                sourceComponent: card.footer
            }
        }
    }
}
