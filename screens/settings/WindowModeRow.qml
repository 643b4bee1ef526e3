import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.Settings

// One window size to choose: its symbol, title and explanation, and a check
// mark while it is the stored mode. The whole rounded area takes the click.
T.AbstractButton {
    id: modeRow

    property string title
    property string detail
    property string symbol
    property bool isSelected: false

    readonly property bool isHovered: hovered
    readonly property color tone: isSelected ? Theme.accent : Theme.secondaryText

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 10
    implicitWidth: 320
    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    // One element: the title, ": " and the explanation.
    Accessible.role: Accessible.Button
    Accessible.name: title + ": " + detail
    Accessible.selected: isSelected
    Accessible.onPressAction: modeRow.clicked()

    background: Item {
        Squircle {
            anchors.fill: parent
            radius: 10
            color: modeRow.isSelected ? Theme.accentTint : modeRow.isHovered ? Theme.neutralTint : "transparent"
            borderWidth: 1
            borderColor: modeRow.isSelected || modeRow.isHovered ? Theme.accent : "transparent"
            Behavior on color {
                enabled: !KitEnvironment.reduceMotion
                ColorAnimation { duration: 200; easing.type: Easing.OutQuad }
            }
            Behavior on borderColor {
                enabled: !KitEnvironment.reduceMotion
                ColorAnimation { duration: 200; easing.type: Easing.OutQuad }
            }
        }
        FocusRing {
            target: parent
            hasFocus: modeRow.activeFocus
            controlRadius: 10
        }
    }

    contentItem: Item {
        implicitHeight: content.implicitHeight
        Row {
            id: content
            width: parent.width
            spacing: 12
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                name: modeRow.symbol
                size: Typography.size("title3")
                color: modeRow.tone
            }
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - check.width - 2 * content.spacing
                spacing: 2
                Text {
                    width: parent.width
                    text: modeRow.title
                    font: Typography.font("body", true)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
                Text {
                    width: parent.width
                    text: modeRow.detail
                    font: Typography.font("caption", false)
                    color: Theme.secondaryText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
            SymbolIcon {
                id: check
                anchors.verticalCenter: parent.verticalCenter
                name: modeRow.isSelected ? "checkmark.circle.fill" : "circle"
                size: Typography.size("title3")
                color: modeRow.tone
            }
        }
    }
}
