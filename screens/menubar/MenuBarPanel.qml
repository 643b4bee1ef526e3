import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Dashboard
import Quorvel.Screens.MenuBar

// The tray panel's content: the sections with their live values, the
// developer tiles, and the card of the running developer process, answered
// here by mouse or keyboard (Return confirms once armed, Escape cancels).
Column {
    id: panel
    spacing: 8

    // The window closes itself after a section or the main window was chosen.
    signal done()

    MenuBarPanelModel { id: dev }

    Keys.onReturnPressed: dev.confirm()
    Keys.onEnterPressed: dev.confirm()
    Keys.onEscapePressed: dev.cancel()

    Row {
        spacing: 8
        QuorvelIcon { size: 28; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Quorvel")
            font: Typography.font("headline", true)
            color: Theme.ink
        }
    }

    Repeater {
        model: DashboardModel.tiles
        Rectangle {
            required property var modelData
            width: panel.width
            height: 36
            radius: 9
            color: rowArea.containsMouse ? Theme.neutralTint : Theme.raised
            border.width: 1
            border.color: Theme.cardBorder
            Row {
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 8
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: SectionInfo.symbol(modelData.section)
                    size: 14
                    color: modelData.section === "developer" ? Theme.devAccent : Theme.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: SectionInfo.title(modelData.section)
                    font: Typography.font("subheadline", true)
                    color: Theme.ink
                }
            }
            Text {
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: modelData.value
                font: Typography.font("subheadline")
                color: Theme.secondaryText
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: { panel.done(); ShellActions.showSection(modelData.section) }
            }
        }
    }

    Grid {
        id: tileGrid
        objectName: "devTiles"
        columns: 3
        spacing: 6
        visible: !dev.hasCard
        Repeater {
            model: dev.tiles
            Rectangle {
                required property var modelData
                objectName: "tile:" + modelData.id
                width: (panel.width - tileGrid.spacing * 2) / 3
                height: 58
                radius: 9
                color: tileArea.containsMouse && dev.canStart ? Theme.devTint : Theme.raised
                border.width: 1
                border.color: tileArea.containsMouse && dev.canStart ? Theme.devAccent : Theme.cardBorder
                opacity: dev.canStart ? 1 : 0.5
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                // A press by assistive technology does what a click does.
                Accessible.onPressAction: dev.run(modelData.id)
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    spacing: 4
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: modelData.symbol
                        size: 16
                        color: Theme.devAccent
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: modelData.title
                        font: Typography.font("caption", true)
                        color: Theme.ink
                    }
                }
                MouseArea {
                    id: tileArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: dev.run(modelData.id)
                }
            }
        }
    }

    Rectangle {
        id: card
        objectName: "processCard"
        visible: dev.hasCard
        width: panel.width
        height: cardContent.implicitHeight + 20
        radius: 10
        color: Theme.raised
        border.width: 1
        border.color: Theme.cardBorder

        Column {
            id: cardContent
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
            spacing: 6
            Row {
                spacing: 8
                SymbolIcon { name: dev.symbol; size: 15; color: Theme.devAccent; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: dev.title
                    font: Typography.font("subheadline", true)
                    color: Theme.ink
                }
            }
            Repeater {
                model: dev.steps
                Row {
                    required property var modelData
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 12
                        name: modelData.state === "done" ? "checkmark.circle.fill"
                            : modelData.state === "running" ? "circle.dotted"
                            : modelData.state === "skipped" || modelData.state === "nothing" ? "minus.circle" : "circle"
                        color: modelData.state === "done" ? Theme.successText
                             : modelData.state === "running" ? Theme.devAccent : Theme.secondaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: cardContent.width - 18
                        elide: Text.ElideRight
                        text: modelData.detail.length > 0 ? modelData.title + " – " + modelData.detail : modelData.title
                        font: Typography.font("caption")
                        color: modelData.state === "waiting" ? Theme.secondaryText : Theme.ink
                    }
                }
            }
            Text {
                visible: text.length > 0
                width: cardContent.width
                wrapMode: Text.Wrap
                text: dev.phase === "finished" ? dev.summary : dev.status
                font: Typography.font("caption")
                color: Theme.secondaryText
            }
            Text {
                objectName: "question"
                visible: dev.question.length > 0
                width: cardContent.width
                wrapMode: Text.Wrap
                text: dev.question
                font: Typography.font("subheadline", true)
                color: Theme.ink
            }
            Row {
                visible: dev.question.length > 0
                spacing: 6
                ProminentButton { size: "compact"; text: dev.confirmLabel; enabled: dev.isArmed; onClicked: dev.confirm() }
                SecondaryButton {
                    size: "compact"
                    visible: dev.alternativeLabel.length > 0
                    text: dev.alternativeLabel
                    enabled: dev.isArmed
                    onClicked: dev.alternative()
                }
                SecondaryButton { size: "compact"; text: qsTr("Abbrechen"); onClicked: dev.cancel() }
            }
            SecondaryButton {
                visible: dev.phase === "finished"
                size: "compact"
                text: qsTr("Schließen")
                onClicked: dev.close()
            }
        }
    }

    Row {
        spacing: 8
        SecondaryButton {
            fixedWidth: (panel.width - 8) / 2
            text: qsTr("Quorvel öffnen")
            onClicked: { panel.done(); ShellActions.open("main") }
        }
        SecondaryButton {
            fixedWidth: (panel.width - 8) / 2
            text: qsTr("Quorvel beenden")
            onClicked: { panel.done(); ShellActions.requestQuit() }
        }
    }
}
