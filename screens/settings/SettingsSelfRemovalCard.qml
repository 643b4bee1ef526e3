import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Settings

// The card at the end of the uninstall page that leads to removing Quorvel
// itself on the About page.
Item {
    id: removal

    // {symbol, title, text, button}
    property var card
    signal clicked()

    implicitHeight: content.implicitHeight + 32

    Squircle {
        anchors.fill: parent
        radius: 12
        color: Theme.accentTint
        borderWidth: 1
        borderColor: Theme.selectionLine
    }
    Row {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 14
        SymbolIcon {
            name: removal.card ? removal.card.symbol : ""
            size: 30
            color: Theme.accent
            Accessible.ignored: true
        }
        Column {
            width: parent.width - 30 - 14
            spacing: 6
            KitText {
                width: parent.width
                text: removal.card ? removal.card.title : ""
                font: Typography.sized(15, true)
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            KitText {
                width: parent.width
                text: removal.card ? removal.card.text : ""
                font: Typography.sized(14, false)
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 4 }
            SecondaryButton {
                objectName: "settingsToSelfRemoval"
                size: "compact"
                text: removal.card ? removal.card.button : ""
                onClicked: removal.clicked()
            }
        }
    }
}
