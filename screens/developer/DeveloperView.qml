import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Developer

// The developer section: the brand and a line on what it offers, the card of
// the run in progress, and the tools in three sections. Every button is off
// from a run's start until its card is closed.
Rectangle {
    id: screen
    objectName: "developerView"

    property DeveloperViewModel model: DeveloperViewModel {}
    readonly property bool compact: KitEnvironment.compact
    readonly property bool motion: !KitEnvironment.reduceMotion
    // The height that shows everything without scrolling.
    readonly property real contentNeed: column.y + column.implicitHeight

    color: Theme.paper
    implicitWidth: 760
    implicitHeight: 640

    DraggableScrollView {
        id: scroller
        objectName: "developerScroller"
        anchors.fill: parent

        Column {
            id: column
            objectName: "developerColumn"
            readonly property real pad: screen.compact ? 14 : 20
            x: pad
            y: pad
            width: parent.width - 2 * pad
            spacing: screen.compact ? 12 : 18
            bottomPadding: pad
            // The sections slide with the card's arrival and departure.
            move: Transition {
                enabled: screen.motion
                NumberAnimation { properties: "y"; duration: 350; easing.type: Easing.OutCubic }
            }

            Row {
                objectName: "header"
                spacing: 10
                MavrixPill {
                    id: pill
                    opensMavrix: false
                }
                Text {
                    objectName: "headerText"
                    // First baselines in line with the pill's mark.
                    y: pill.baselineOffset - baselineOffset
                    width: Math.min(implicitWidth, column.width - pill.width - 10)
                    text: screen.model.headerText
                    font: Typography.font("subheadline")
                    color: Theme.secondaryText
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
            }

            DevProcessCard {
                id: processCard
                model: screen.model.card
                width: column.width
                compact: false
                keyChoice: -1
                // Comes in from 96 % at its top edge with a fade, and goes the same way.
                opacity: screen.model.cardShown ? 1 : 0
                scale: screen.model.cardShown ? 1 : 0.96
                transformOrigin: Item.Top
                visible: opacity > 0
                Behavior on opacity {
                    enabled: screen.motion
                    NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
                }
                Behavior on scale {
                    enabled: screen.motion
                    NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
                }
            }

            Repeater {
                model: screen.model.sections
                CardSection {
                    id: section
                    required property var modelData
                    objectName: "section-" + modelData.title
                    width: column.width
                    title: modelData.title
                    Repeater {
                        model: section.modelData.rows
                        DeveloperRow {
                            required property var modelData
                            symbol: modelData.symbol
                            title: modelData.title
                            detail: modelData.detail
                            button: modelData.button
                            rowEnabled: screen.model.rowsEnabled
                            onAction: screen.model.start(modelData.id)
                        }
                    }
                }
            }
        }
    }
}
