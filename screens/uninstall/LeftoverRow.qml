import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Uninstall

// One leftover of the list: checkbox, icon, name and folder (or reason),
// the reveal button of a name-only match, the lock, the confidence badge
// and the size. Only a name-only match holds the reveal button: every other
// row gives that room to its name. The name and folder show the full path
// as a tooltip. A click anywhere outside its buttons flips the tick; the
// context menu reveals the item or copies its exact path.
CardRow {
    id: row

    required property var entry
    required property AppDetailViewModel model
    // A narrow pane: the reveal button goes below the name and folder, so
    // that they keep room to be read.
    property bool narrow: false
    readonly property bool ticked: model.selectedIDs.indexOf(entry.id) >= 0
    readonly property var columns: model.columns

    // One item of the list; its check box is the one control that says
    // and flips the tick (a press on the item flips it as a click does).
    Accessible.role: Accessible.ListItem
    Accessible.name: entry.name
    Accessible.description: entry.reason
    Accessible.onPressAction: row.model.toggle(row.entry.id)

    MouseArea {
        // Its own tiny size, so the row's height never follows it round.
        implicitWidth: 1
        implicitHeight: 1
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                menu.popup()
            else
                row.model.toggle(row.entry.id)
        }
    }

    RowLayout {
        width: parent.width
        spacing: 10

        KitCheckBox {
            objectName: "leftoverCheck"
            checked: row.ticked
            nextCheckState: function() { return checkState }
            onClicked: row.model.toggle(row.entry.id)
            Accessible.name: row.entry.name
        }
        Item {
            implicitWidth: 20
            implicitHeight: 20
            Accessible.ignored: true
            AppIcon {
                anchors.centerIn: parent
                visible: row.entry.isBundle
                url: row.entry.isBundle ? row.entry.path : ""
                size: 20
            }
            SymbolIcon {
                anchors.centerIn: parent
                visible: !row.entry.isBundle
                name: row.entry.symbol
                size: 15
                color: Theme.secondaryText
            }
        }
        ColumnLayout {
            objectName: "leftoverTexts"
            Layout.fillWidth: true
            spacing: 1
            Tooltip.text: row.entry.fullPath
            KitText {
                objectName: "leftoverName"
                Layout.fillWidth: true
                text: row.entry.name
                bold: true
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            KitText {
                Layout.fillWidth: true
                text: row.entry.detail
                textStyle: "caption"
                color: Theme.secondaryText
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            RevealButton {
                Layout.topMargin: 5
                visible: row.entry.isLikely && row.narrow
            }
        }
        Item { implicitWidth: 8 }
        RowLayout {
            spacing: 12
            RevealButton { visible: row.entry.isLikely && !row.narrow }
            Item {
                // Kept on every row, so the badges stay in one column.
                implicitWidth: 16
                implicitHeight: 16
                SymbolIcon {
                    anchors.centerIn: parent
                    visible: row.entry.requiresAdmin
                    name: "lock.fill"
                    size: 13
                    color: Theme.secondaryText
                    Tooltip.text: qsTr("Zum Entfernen fragt macOS nach deinem Admin-Passwort – die Datei gehört dem System.")
                    Accessible.name: qsTr("Admin-Passwort nötig")
                }
            }
            // Side by side, or in a narrow pane the size below the badge.
            GridLayout {
                columns: row.narrow ? 1 : 2
                columnSpacing: 12
                rowSpacing: 3
                Badge {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: row.entry.badgeText
                    fixedWidth: row.columns.status
                    explanation: row.entry.explanation
                    foreground: row.entry.confidence === 0 ? Theme.successText
                              : row.entry.confidence === 1 ? Theme.accent : Theme.hintText
                    background: row.entry.confidence === 0 ? Theme.successTint
                              : row.entry.confidence === 1 ? Theme.accentTint : Theme.hintTint
                }
                KitText {
                    objectName: "leftoverSize"
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    Layout.preferredWidth: row.narrow ? Math.max(row.columns.status, row.columns.size) : row.columns.size
                    horizontalAlignment: Text.AlignRight
                    rightPadding: row.narrow ? 8 : 0
                    text: row.entry.sizeText
                    textStyle: "caption"
                    color: Theme.secondaryText
                }
            }
        }
    }

    component RevealButton: SecondaryButton {
        objectName: "revealButton"
        size: "compact"
        fixedWidth: row.columns.action
        text: row.entry.revealTitle
        Tooltip.text: row.entry.revealTooltip
        onClicked: row.model.reveal(row.entry.id)
    }

    KitMenu {
        id: menu
        Action { text: row.entry.menuRevealTitle; onTriggered: row.model.reveal(row.entry.id) }
        Action { text: qsTr("Pfad kopieren"); onTriggered: row.model.copyPath(row.entry.id) }
    }
}
