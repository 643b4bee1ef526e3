import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens.Uninstall

// The leftovers found: the hints, the heading, the header line with the
// select-all box and one card per kind in kind order.
ColumnLayout {
    id: list
    required property AppDetailViewModel model
    readonly property var columns: model.columns
    // Too narrow for the names and folders whole on one line, and for 200
    // of them beside the reveal button, the lock, the badge and the size:
    // the rows put the button below the name and the size below the badge.
    // The row's fixed parts: tick, icon, gap and spacings (84), its card's
    // padding and border (30), the pane's padding.
    readonly property real inlineRoom: width - 30 - 84 - (model.showsLikelyHint ? columns.action + 12 : 0)
                                       - (16 + 12 + columns.status + 12 + columns.size)
    readonly property bool narrowRows: width + 2 * (KitEnvironment.compact ? 14 : 20) < model.wholeRowsWidth - 0.5
                                       && inlineRoom < 200
    spacing: KitEnvironment.compact ? 12 : 18

    HintBox {
        objectName: "copyHint"
        Layout.fillWidth: true
        visible: list.model.showsCopyHint
        text: qsTr("Von dieser App ist eine weitere Kopie installiert. Ihre Einstellungen und Daten werden noch gebraucht und deshalb nicht angezeigt – entfernt wird nur dieses Programm.")
    }
    HintBox {
        objectName: "likelyHint"
        Layout.fillWidth: true
        visible: list.model.showsLikelyHint
        text: qsTr("Einträge mit „vermutlich“ passen nur dem Namen nach und sind deshalb nicht angehakt. Mit „Ordner ansehen“ kannst du den Inhalt prüfen, bevor du sie auswählst.")
    }
    HintBox {
        objectName: "permanentHint"
        Layout.fillWidth: true
        visible: list.model.isPermanent
        tone: "danger"
        text: qsTr("Endgültiges Löschen ist eingestellt: Ausgewählte Dateien lassen sich danach nicht wiederherstellen. Ändern unter Einstellungen › Deinstallieren.")
    }
    KitText {
        text: qsTr("Gefundene Einträge")
        textStyle: "title3"
        bold: true
        Accessible.role: Accessible.Heading
    }

    // Header line.
    Item {
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight + 12
        Squircle { anchors.fill: parent; radius: 10; color: Theme.neutralTint }
        RowLayout {
            id: header
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            anchors.leftMargin: 15
            anchors.rightMargin: 15
            spacing: 10
            SelectAllCheckbox {
                objectName: "selectAll"
                text: qsTr("Alle")
                selectedCount: list.model.selectedIDs.length
                totalCount: list.model.leftoverCount
                Tooltip.text: qsTr("Alle Einträge an- oder abwählen – auch die mit „vermutlich“. Diese vorher mit „Ordner ansehen“ prüfen.")
                Accessible.name: qsTr("Alle auswählen")
                onSetAll: (value) => list.model.setAllSelected(value)
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            RowLayout {
                spacing: 12
                Accessible.ignored: true
                // Above the reveal buttons, which only name-only matches have.
                HeaderLabel {
                    visible: list.model.showsLikelyHint && !list.narrowRows
                    Layout.preferredWidth: list.columns.action
                    text: Format.upper(qsTr("Aktion"))
                    horizontalAlignment: Text.AlignHCenter
                }
                Item { implicitWidth: 16; implicitHeight: 1 }
                HeaderLabel {
                    Layout.preferredWidth: list.narrowRows ? Math.max(list.columns.status, list.columns.size) : list.columns.status
                    text: Format.upper(qsTr("Status"))
                    horizontalAlignment: Text.AlignHCenter
                }
                HeaderLabel {
                    visible: !list.narrowRows
                    Layout.preferredWidth: list.columns.size
                    text: Format.upper(qsTr("Größe"))
                    horizontalAlignment: Text.AlignRight
                }
            }
        }
    }

    Repeater {
        model: list.model.groups
        delegate: CardSection {
            id: card
            required property var modelData
            Layout.fillWidth: true
            title: modelData.title
            trailing: KitText {
                text: card.modelData.sizeText
                textStyle: "caption"
                bold: true
                color: Theme.secondaryText
                rightPadding: 11
            }
            Repeater {
                model: card.modelData.rows
                delegate: LeftoverRow {
                    required property var modelData
                    entry: modelData
                    model: list.model
                    narrow: list.narrowRows
                }
            }
        }
    }

    // Upper case by the language's own rule ("GRÖSSE"): the font's
    // capitals keep an "ß".
    component HeaderLabel: KitText {
        objectName: "leftoverColumnTitle"
        textStyle: "caption2"
        bold: true
        color: Theme.secondaryText
        text: ""
        elide: Text.ElideRight
    }
}
