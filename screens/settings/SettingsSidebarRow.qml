import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Settings

// One page of the settings sidebar: symbol and title, selected or hovered.
Rectangle {
    id: row
    property string tab
    property string title
    property string symbol
    property bool isSelected: false
    signal clicked()

    readonly property bool isDeveloper: tab === "developer"

    implicitHeight: 40
    radius: 10
    // The selection changes at once; only the pointer's tint fades.
    color: isSelected ? (isDeveloper ? Theme.devTint : Theme.selectionFill) : "transparent"
    border.width: isSelected ? 1 : 0
    border.color: isDeveloper ? Qt.rgba(Theme.devAccent.r, Theme.devAccent.g, Theme.devAccent.b, 0.5) : Theme.selectionLine
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: !row.isSelected && area.containsMouse ? Theme.neutralTint : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: isSelected
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: row.clicked()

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
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
