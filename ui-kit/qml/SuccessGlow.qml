import QtQuick
import Quorvel.Kit

// The success glow for one reward, over the whole content for 3.4 s: a green
// wash, rising light, a sweeping sheen, sparks, a glowing edge and, in the
// middle, a card with a green medallion, the counted-up byte figure, the
// title and the subtitle. Tells the reward centre when it has played.
Item {
    id: effect

    property var reward
    property bool reduceMotion: false

    readonly property bool dark: Theme.isDark
    readonly property color green: dark ? "#81C784" : "#2E7D32"
    readonly property color lightGreen: dark ? "#A5D6A7" : "#C8E6C9"
    readonly property real t: playback.t
    readonly property bool hasBytes: !!reward && reward.bytes !== null && reward.bytes !== undefined
    readonly property bool hasSubtitle: !!reward && reward.subtitle !== null && reward.subtitle !== undefined

    // The RewardPlayback of this effect (tests drive it).
    property alias playback: playback

    RewardPlayback {
        id: playback
        rewardId: effect.reward ? effect.reward.id : ""
    }

    FrameAnimation {
        running: !playback.finished
        onTriggered: playback.advance()
    }

    GlowBackdrop {
        anchors.fill: parent
        playback: playback
        dark: effect.dark
        reduceMotion: effect.reduceMotion
        green: effect.green
        lightGreen: effect.lightGreen
    }

    Item {
        id: seal
        objectName: "seal"

        readonly property real appear: playback.easeOutCubic((effect.t - 0.06) / 0.2)
        readonly property real alpha: playback.envelope(effect.t, 0.1, 0.78)
        readonly property real drift: effect.reduceMotion ? 0
                                      : (1 - appear) * 14 - (effect.t > 0.78 ? (effect.t - 0.78) * 40 : 0)

        width: 340 + 48
        height: content.height + 52
        x: effect.width * 0.5 - width / 2
        y: effect.height * 0.46 - height / 2 + drift
        scale: effect.reduceMotion ? 1 : 0.94 + 0.06 * appear
        opacity: alpha

        Accessible.role: Accessible.AlertMessage
        Accessible.name: effect.reward ? effect.reward.title : ""

        // Green shadow, 10 down.
        Squircle {
            x: -40
            y: -40 + 10
            width: parent.width + 80
            height: parent.height + 80
            inset: 40
            radius: 26
            color: "transparent"
            glowColor: Qt.rgba(effect.green.r, effect.green.g, effect.green.b, 0.28)
            glowRadius: 30
        }
        GlowCardPlate {
            anchors.fill: parent
            fill: Theme.raised
            green: effect.green
            lightGreen: effect.lightGreen
            dark: effect.dark
        }

        Item {
            id: content
            x: 24
            y: 26
            width: 340
            height: (effect.hasSubtitle ? subtitle.y + subtitle.height : title.y + title.height)

            Item {
                id: medallion
                readonly property real c: Math.max(0, Math.min(1, seal.appear))
                // A spring that overshoots once.
                readonly property real spring: effect.reduceMotion
                    ? 1 : 0.55 + 0.45 * (1 - Math.exp(-5 * c) * Math.cos(2.5 * Math.PI * c))
                width: parent.width
                height: 104

                Item {
                    anchors.centerIn: parent
                    width: 140
                    height: 140
                    scale: medallion.spring

                    Rectangle {
                        readonly property real r: playback.easeOutCubic(2 * (effect.t - 0.1))
                        visible: !effect.reduceMotion
                        anchors.centerIn: parent
                        width: 76 + 110 * r
                        height: width
                        radius: width / 2
                        color: "transparent"
                        border.width: 2
                        border.color: Qt.rgba(effect.green.r, effect.green.g, effect.green.b, (1 - r) * 0.5)
                    }
                    GlowMedallion {
                        anchors.fill: parent
                        green: effect.green
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 1
                        name: effect.reward ? effect.reward.symbol : ""
                        size: 32
                        weight: "semibold"
                        color: Qt.rgba(0, 0, 0, 0.15)
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: effect.reward ? effect.reward.symbol : ""
                        size: 32
                        weight: "semibold"
                        color: "white"
                    }
                }
            }

            Text {
                id: figure
                y: medallion.height + 10
                width: parent.width
                visible: effect.hasBytes
                text: effect.hasBytes ? playback.byteFigureText(effect.t, effect.reward.bytes) : ""
                font: Typography.font("largeTitle", true)
                color: effect.green
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
            }
            Text {
                id: title
                y: effect.hasBytes ? figure.y + figure.height + 10 : medallion.height + 10
                width: parent.width
                text: effect.reward ? effect.reward.title : ""
                font: Typography.font(effect.hasBytes ? "headline" : "title2", true)
                color: Theme.ink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Text {
                id: subtitle
                y: title.y + title.height + 10
                width: parent.width
                visible: effect.hasSubtitle
                text: effect.hasSubtitle ? effect.reward.subtitle : ""
                font: Typography.font("subheadline", false)
                color: Theme.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }
}
