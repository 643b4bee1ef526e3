import QtQuick
import Quorvel.Kit

// The floating notice: a symbol or a countdown, a bold title, a message and,
// when the notice has any, a row of buttons; the first one is the default
// and answers to Return (the panel sends it).
FloatingNoticeCard {
    id: root

    property FloatingNoticeModel model: FloatingNotice.model
    readonly property bool hasCountdown: model.countdown !== null && model.countdown !== undefined
    readonly property var actions: model.actions

    title: model.title
    message: model.message
    spacing: 6
    footer: actions.length > 0 ? buttonRow : null
    // 2 above the row, then the compact buttons.
    footerHeight: actions.length > 0 ? 2 + KitEnvironment.buttonMetrics("compact").minHeight : 0

    Accessible.role: Accessible.Grouping
    Accessible.name: model.title

    badge: Item {
        FloatingNoticeCountdown {
            anchors.centerIn: parent
            number: root.model.countdown
        }
        SymbolIcon {
            anchors.centerIn: parent
            visible: !root.hasCountdown
            name: root.model.symbol
            size: 26
            color: Theme.accent
        }
    }

    Component {
        id: buttonRow
        Row {
            topPadding: 2
            spacing: 8
            Repeater {
                model: root.actions
                delegate: Loader {
                    required property var modelData
                    required property int index
                    sourceComponent: index === 0 ? prominent : secondary

                    Component {
                        id: prominent
                        ProminentButton {
                            text: modelData.title
                            size: "compact"
                            onClicked: root.model.press(index)
                        }
                    }
                    Component {
                        id: secondary
                        SecondaryButton {
                            text: modelData.title
                            size: "compact"
                            onClicked: root.model.press(index)
                        }
                    }
                }
            }
        }
    }
}
