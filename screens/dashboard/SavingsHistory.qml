import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens.Dashboard

// The popover of the savings card: the newest recorded entries one by one and
// what is counted.
Popup {
    id: popup
    property var model
    // source raw value -> colour, the same as in the card's legend
    property var sourceColor: source => Theme.ink

    width: 460
    padding: 20
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Kept inside the window, however little room the card leaves.
    margins: 12

    background: Item {
        Squircle {
            // Larger than the popover by the room its shadow needs.
            anchors.fill: parent
            anchors.margins: -16
            inset: 16
            radius: 14
            color: Theme.raised
            borderWidth: 1
            borderColor: Theme.cardBorder
            glowColor: Qt.rgba(0, 0, 0, Theme.isDark ? 0.5 : 0.18)
            glowRadius: 16
        }
    }

    contentItem: Column {
        spacing: 14
        Text {
            text: qsTr("Freigegeben – jeder Eintrag")
            font: Typography.font("title3", true)
            color: Theme.ink
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
        }
        Rectangle { width: parent.width; height: 1; color: Theme.divider }
        Flickable {
            id: list
            width: parent.width
            height: Math.min(220, rows.implicitHeight)
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            Column {
                id: rows
                width: list.width - 12
                spacing: 8
                Repeater {
                    model: popup.model ? popup.model.history : []
                    Row {
                        required property var modelData
                        width: rows.width
                        spacing: 10
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.title + ", " + modelData.detail + ", " + modelData.amount
                        SymbolIcon {
                            width: 18
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.symbol
                            color: popup.sourceColor(modelData.source)
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 18 - amount.width - 2 * parent.spacing
                            Text {
                                width: parent.width
                                text: modelData.title
                                font: Typography.font("subheadline", true)
                                color: Theme.ink
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                            Text {
                                width: parent.width
                                text: modelData.detail
                                font: Typography.font("caption")
                                color: Theme.secondaryText
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                        }
                        Text {
                            id: amount
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.amount
                            font: Typography.font("subheadline", true)
                            color: modelData.isNegative ? Theme.secondaryText : Theme.ink
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
        Text {
            width: parent.width
            text: popup.model ? popup.model.historyNote : ""
            font: Typography.font("caption")
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
