import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// Below the active sections: every switched-off category with its first
// sentence and a switch that turns it on, in an everyday and a developer
// card; the button opens the settings at the areas. Also the list's bottom
// padding.
Item {
    id: block
    objectName: "inactiveBlock"

    required property Item screen
    readonly property CleanupViewModel vm: screen.model

    implicitHeight: (vm.hasInactive ? column.y + column.height : 0) + screen.pad

    component InactiveRow: CardRow {
        id: inactiveRow
        required property var modelData
        objectName: "inactiveRow"
        opacity: 0.8
        Accessible.role: Accessible.ListItem
        Accessible.name: qsTr("%1, nicht aktiviert").arg(modelData.title)
        Item {
            width: parent.width
            implicitHeight: Math.max(rowTexts.implicitHeight, power.implicitHeight)
            SymbolIcon {
                id: icon
                width: 22
                anchors.verticalCenter: parent.verticalCenter
                name: inactiveRow.modelData.symbol
                size: 14
                color: inactiveRow.modelData.developer ? Theme.devAccent : Theme.secondaryText
            }
            Column {
                id: rowTexts
                x: 34
                width: parent.width - x - 8 - 12 - power.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                MavrixPill {
                    visible: inactiveRow.modelData.developer
                    opensMavrix: true
                    accessibleContext: inactiveRow.modelData.title
                }
                KitText {
                    width: parent.width
                    text: inactiveRow.modelData.title
                    textStyle: "body"
                    bold: true
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                }
                KitText {
                    objectName: "teaser"
                    width: parent.width
                    text: inactiveRow.modelData.teaser
                    textStyle: "caption"
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            PowerSwitch {
                id: power
                objectName: "activateSwitch"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                isOn: false
                Accessible.name: inactiveRow.modelData.title
                Tooltip.text: qsTr("Aus (0) – klicken zum Aktivieren (1): „%1“ wird gleich untersucht und ab jetzt bei jeder Prüfung beachtet.").arg(inactiveRow.modelData.title)
                onClicked: block.vm.activate(inactiveRow.modelData.category)
            }
        }
    }

    Column {
        id: column
        visible: block.vm.hasInactive
        x: block.screen.pad
        y: block.screen.gap
        width: block.width - block.screen.pad * 2
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, editButton.implicitHeight)
            SectionHeader {
                id: heading
                x: 4
                width: Math.min(implicitWidth, parent.width - editButton.width - 20)
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Weitere Bereiche (nicht aktiviert)")
            }
            SecondaryButton {
                id: editButton
                objectName: "editSettingsButton"
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                text: qsTr("In Einstellungen bearbeiten")
                size: "compact"
                Tooltip.text: qsTr("Öffnet Einstellungen › Bereinigen – Bereiche und Alter. Geänderte Einstellungen gelten nach dem Schließen des Fensters.")
                onClicked: block.vm.editSettings()
            }
        }

        CardSection {
            objectName: "everydayCard"
            width: parent.width
            footer: qsTr("Diese Bereiche sind nicht aktiviert und werden nicht untersucht. Aktiviert sucht Quorvel sofort – vorausgewählt wird auch dann nur, was „sicher“ ist.")
            Repeater {
                model: block.vm.inactiveEveryday
                InactiveRow {}
            }
        }
        CardSection {
            objectName: "developerCard"
            visible: block.vm.inactiveDeveloper.length > 0
            width: parent.width
            footer: qsTr("Diese Bereiche gehören zu Mavrix. Aktiviert werden sie wie jeder andere Bereich – und untersucht wird auch dann nur, was sich gefahrlos neu anlegen lässt.")
            Repeater {
                model: block.vm.inactiveDeveloper
                InactiveRow {}
            }
        }
    }
}
