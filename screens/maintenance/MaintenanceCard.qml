import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Maintenance

// One job's card: run-all checkbox, symbol, title and explanation, the state
// area (action button, "Läuft …" or "Wartet …") with the last run, the job's
// panel and its outcome note. A tap anywhere on it toggles the job, except
// during a pass.
Item {
    id: root
    objectName: "card-" + (card ? card.job : "")

    property MaintenanceCardModel card
    property MaintenanceViewModel view
    readonly property bool hovered: hover.hovered
    readonly property bool motion: !KitEnvironment.reduceMotion
    readonly property real inset: 82
    // The width of the state area's buttons; the screen gives all cards the same.
    property real buttonWidth: 110

    implicitHeight: body.implicitHeight + 32
    height: implicitHeight
    opacity: card.dimmed ? 0.55 : 1
    Behavior on opacity { enabled: root.motion; NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }

    // Glow behind the current job of a pass.
    Squircle {
        anchors.fill: parent
        anchors.margins: -1
        radius: 14
        color: Theme.accent
        glowColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
        glowRadius: 12
        opacity: root.card.isCurrent ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: root.motion; NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
    }
    Squircle {
        anchors.fill: parent
        radius: 14
        color: root.hovered && root.card.canToggle ? Theme.neutralTint : Theme.raised
        borderWidth: root.card.isCurrent ? 2 : 1
        borderColor: root.card.isCurrent ? Theme.accent : Theme.cardBorder
        Behavior on color { enabled: root.motion; ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    HoverHandler { id: hover }
    MouseArea {
        anchors.fill: parent
        onClicked: root.card.toggle()
    }

    Column {
        id: body
        x: 16
        y: 16
        width: root.width - 32
        spacing: 14

        Row {
            id: header
            width: parent.width
            spacing: 14

            KitCheckBox {
                id: checkbox
                objectName: "checkbox"
                y: 5
                checked: root.card.isSelected
                enabled: root.card.canToggle
                Tooltip.text: root.card.checkboxTooltip
                Accessible.name: root.card.checkboxName
                onClicked: {
                    root.card.setSelected(checked)
                    checked = Qt.binding(() => root.card.isSelected)
                }
            }

            Item {
                width: 34
                height: symbol.implicitHeight
                SymbolIcon {
                    id: symbol
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: root.card.symbol
                    size: 26
                    weight: "light"
                    color: Theme.accent
                    SequentialAnimation on opacity {
                        running: root.card.isCurrent && root.motion
                        loops: Animation.Infinite
                        alwaysRunToEnd: true
                        NumberAnimation { to: 0.35; duration: 600; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutQuad }
                    }
                }
            }

            Column {
                width: header.width - checkbox.width - 34 - status.width - 3 * header.spacing
                spacing: 6
                KitText {
                    objectName: "cardTitle"
                    width: parent.width
                    text: root.card.title
                    textStyle: "title3"
                    bold: true
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }
                KitText {
                    width: parent.width
                    text: root.card.text
                    textStyle: "subheadline"
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
            }

            Column {
                id: status
                width: root.buttonWidth
                spacing: 6

                Item {
                    objectName: "actionArea"
                    width: parent.width
                    height: actionButton.implicitHeight
                    visible: root.card.area === "button"
                    // A disabled button takes no pointer: the reason hangs on its frame.
                    Tooltip.text: root.card.buttonTooltip
                    ProminentButton {
                        id: actionButton
                        objectName: "actionButton"
                        size: "compact"
                        fixedWidth: root.buttonWidth
                        text: root.card.button
                        accessibleContext: root.card.title
                        enabled: root.card.buttonEnabled
                        onClicked: root.card.pressAction()
                    }
                }
                Row {
                    objectName: "runningArea"
                    visible: root.card.area === "running"
                    anchors.right: parent.right
                    height: 34
                    spacing: 8
                    FreezeNoticeSpinner {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        running: parent.visible
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Läuft …")
                        textStyle: "caption"
                    }
                }
                SecondaryButton {
                    objectName: "cancelButton"
                    visible: root.card.area === "running" && root.card.showsCancel
                    size: "compact"
                    fixedWidth: root.buttonWidth
                    text: qsTr("Abbrechen")
                    accessibleContext: root.card.title
                    Tooltip.text: root.card.cancelTooltip
                    onClicked: root.card.cancel()
                }
                KitText {
                    objectName: "waitingArea"
                    visible: root.card.area === "waiting"
                    anchors.right: parent.right
                    height: 34
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Wartet …")
                    textStyle: "caption"
                    color: Theme.secondaryText
                }
                KitText {
                    objectName: "lastRun"
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width + 40)
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideLeft
                    text: root.card.lastRunText
                    textStyle: "caption2"
                    color: Theme.secondaryText
                }
            }
        }

        Loader {
            objectName: "panel"
            x: root.inset
            width: body.width - root.inset
            active: root.card.panel === "memory" ? root.view.hasMemory
                  : root.card.panel === "spotlight" ? root.view.spotlightLine.length > 0
                  : root.card.panel === "purgeable"
            visible: active
            sourceComponent: root.card.panel === "memory" ? memoryPanel
                           : root.card.panel === "purgeable" ? purgeablePanel
                           : spotlightLine
        }

        Item {
            id: note
            objectName: "outcomeNote"
            x: root.inset
            width: body.width - root.inset
            height: outcome.implicitHeight
            visible: root.card.hasOutcome
            HintBox {
                id: outcome
                width: parent.width
                text: root.card.outcomeMessage
                tone: root.card.outcomeTone
                SecondaryButton {
                    objectName: "outcomeOk"
                    size: "compact"
                    text: qsTr("OK")
                    accessibleContext: root.card.title
                    onClicked: root.card.dismissOutcome()
                }
            }
            HoverHandler {
                onHoveredChanged: root.card.setOutcomeHovered(hovered)
            }
        }
    }

    Component {
        id: memoryPanel
        MemoryPanel { model: root.view }
    }
    Component {
        id: purgeablePanel
        PurgeablePanel { model: root.view }
    }
    Component {
        id: spotlightLine
        KitText {
            objectName: "spotlightLine"
            text: root.view.spotlightLine
            textStyle: "caption"
            color: Theme.secondaryText
            elide: Text.ElideMiddle
        }
    }
}
