import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Maintenance

// The "Wartung" screen: the result box of the last pass, one card per job
// this Mac supports and the note row in a scrolling column, the run-all bar
// below. Everything it shows comes from its view model.
Rectangle {
    id: screen
    objectName: "maintenanceView"

    property MaintenanceViewModel model: MaintenanceViewModel {}
    readonly property bool compact: KitEnvironment.compact
    readonly property var appLayoutModel: typeof appLayout === "undefined" ? null : appLayout
    // The cards' buttons: 110 wide, all wider where one label would not fit.
    readonly property real cardButtonWidth: {
        const metrics = KitEnvironment.buttonMetrics("compact")
        let widest = 0
        for (const card of model.cards)
            widest = Math.max(widest, Typography.widthIn(card.button, metrics.fontSize, true))
        return Math.max(110, Math.ceil(widest) + 2 * metrics.padding)
    }
    // The height that shows the whole list without scrolling.
    readonly property real contentNeed: column.y + column.implicitHeight + 1 + bar.height

    color: Theme.paper
    implicitWidth: 760
    implicitHeight: 640

    Component.onCompleted: model.appear(appLayoutModel)
    Component.onDestruction: model.disappear()

    ReportsDetailArea {
        anchors.fill: parent
        layout: screen.appLayoutModel
    }

    DraggableScrollView {
        id: scroller
        objectName: "maintenanceScroller"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: divider.top }

        Column {
            id: column
            readonly property real pad: screen.compact ? 14 : 20
            x: pad
            y: pad
            width: parent.width - 2 * pad
            spacing: screen.compact ? 12 : 18
            bottomPadding: pad

            ResultBox {
                width: parent.width
                model: screen.model
            }

            Repeater {
                model: screen.model.cards
                MaintenanceCard {
                    required property var modelData
                    width: column.width
                    card: modelData
                    view: screen.model
                    buttonWidth: screen.cardButtonWidth
                }
            }

            Row {
                objectName: "noteRow"
                width: parent.width
                leftPadding: 4
                rightPadding: 4
                spacing: 8
                SectionText {
                    objectName: "noteText"
                    width: parent.width - 8 - 8 - logButton.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.model.noteText
                }
                SecondaryButton {
                    id: logButton
                    objectName: "logButton"
                    anchors.verticalCenter: parent.verticalCenter
                    size: "compact"
                    text: qsTr("Protokoll")
                    enabled: screen.model.logExists
                    onClicked: screen.model.openLog()
                }
            }
        }

        NumberAnimation {
            id: scrollMotion
            target: scroller
            property: "contentY"
            duration: 550
            easing.type: Easing.InOutQuad
        }
    }

    Connections {
        target: screen.model
        function onScrollRequested(job) {
            const cards = column.children
            for (let i = 0; i < cards.length; ++i) {
                if (cards[i].card && cards[i].card.job === job) {
                    const c = cards[i]
                    const middle = column.y + c.y + c.height / 2 - scroller.height / 2
                    const target = Math.max(0, Math.min(middle, scroller.contentHeight - scroller.height))
                    scrollMotion.stop()
                    if (KitEnvironment.reduceMotion) {
                        scroller.contentY = target
                    } else {
                        scrollMotion.to = target
                        scrollMotion.start()
                    }
                    return
                }
            }
        }
    }

    Rectangle {
        id: divider
        anchors { left: parent.left; right: parent.right; bottom: bar.top }
        height: 1
        color: Theme.divider
    }

    RunAllBar {
        id: bar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        model: screen.model
    }

    ConfirmDialog {
        slot: screen.model.dialog
    }
}
