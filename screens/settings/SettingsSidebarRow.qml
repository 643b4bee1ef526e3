import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.Settings

// One page of the settings sidebar: symbol and title, selected or hovered.
// A Tab stop of its own: Space or Return opens its page, the arrow keys
// open the page above or below (sidebar's `step`).
T.AbstractButton {
    id: row
    property string tab
    property string title
    property string symbol
    property bool isSelected: false
    // Up or Down pressed on the row: -1 or +1.
    signal step(int by)

    readonly property bool isDeveloper: tab === "developer"

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitHeight: 40

    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: isSelected
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: row.clicked()

    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    Keys.onUpPressed: row.step(-1)
    Keys.onDownPressed: row.step(1)

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 10
            // The selection changes at once; only the pointer's tint fades.
            color: row.isSelected ? (row.isDeveloper ? Theme.devTint : Theme.selectionFill) : "transparent"
            border.width: row.isSelected ? 1 : 0
            border.color: row.isDeveloper ? Qt.rgba(Theme.devAccent.r, Theme.devAccent.g, Theme.devAccent.b, 0.5)
                                          : Theme.selectionLine
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: !row.isSelected && row.hovered ? Theme.neutralTint : "transparent"
                Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
            }
        }
        FocusRing {
            target: parent
            hasFocus: row.activeFocus
            controlRadius: 10
        }
    }

    contentItem: Item {
        Row {
            anchors { left: parent.left; right: parent.right; leftMargin: 10; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 10
            SymbolIcon {
                width: 24
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                name: row.symbol
                size: 17
                weight: row.isSelected ? "medium" : "regular"
                color: !row.isSelected ? Theme.secondaryText : (row.isDeveloper ? Theme.devAccent : Theme.accent)
                Accessible.ignored: true
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: row.isDeveloper ? mark : plain
            }
        }
    }
    Component {
        id: mark
        MavrixMark { font: Typography.font("subheadline", row.isSelected); proColor: Theme.ink; active: true }
    }
    Component {
        id: plain
        Text {
            text: row.title
            font: Typography.font("subheadline", row.isSelected)
            color: Theme.ink
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
