import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.Settings

// The developer page's sections "Profile", "Kacheln im Menüleistensymbol"
// and "Tastenkürzel", in the look of the page's other sections.
Column {
    id: root

    // The page is on screen in a shown window.
    property bool shown: false
    readonly property alias model: devModel

    spacing: 26
    objectName: "devProfilesSections"

    DevProfilesSettings {
        id: devModel
        shown: root.shown
    }

    // The heading that carries `anchor`, for the page's jump.
    function anchorItem(anchor) {
        if (anchor === "dev-profile")
            return profileHeader
        if (anchor === "dev-kacheln")
            return tilesHeader
        if (anchor === "dev-kuerzel")
            return keysHeader
        return null
    }

    // A card of rows, as the page draws its sections.
    component Card: Item {
        default property alias rows: rowColumn.data
        width: parent.width
        height: rowColumn.implicitHeight
        Squircle {
            anchors.fill: parent
            radius: 12
            color: Theme.settingsCard
            borderWidth: 1
            borderColor: Theme.cardBorder
        }
        Column {
            id: rowColumn
            width: parent.width
        }
    }

    component Heading: SectionHeader {
        property string anchor
        x: 4
        width: Math.min(implicitWidth, parent.width - 8)
        SettingsAnchorMarker { anchor: parent.anchor }
    }

    // A small outlined button showing a symbol.
    component SymbolButton: T.Button {
        id: symbolButton
        property string symbol
        readonly property var metrics: KitEnvironment.buttonMetrics("compact")
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        implicitWidth: metrics.minHeight + 6
        implicitHeight: metrics.minHeight
        opacity: enabled ? 1 : 0.45
        Accessible.onPressAction: if (symbolButton.enabled) symbolButton.clicked()
        Accessible.ignored: !visible
        contentItem: SymbolIcon {
            name: symbolButton.symbol
            size: 11
            color: Theme.accent
        }
        background: Item {
            Squircle {
                anchors.fill: parent
                radius: symbolButton.metrics.radius
                color: symbolButton.pressed ? Theme.accentTint : Theme.raised
                borderWidth: 1
                borderColor: symbolButton.hovered && symbolButton.enabled ? Theme.accent : Theme.cardBorder
            }
            FocusRing {
                target: parent
                hasFocus: symbolButton.activeFocus
                controlRadius: symbolButton.metrics.radius
            }
        }
    }

    // The tile's symbol and title at the start of a row.
    component TileLabel: Row {
        property var tile
        spacing: 10
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            name: parent.tile.symbol
            size: 14
            color: Theme.devAccent
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.tile.title
        }
    }

    // ---- Profile

    Column {
        width: parent.width
        spacing: 8

        Heading {
            id: profileHeader
            text: qsTr("Profile")
            anchor: "dev-profile"
        }
        Card {
            Repeater {
                model: devModel.profileIds
                CardRow {
                    id: card
                    objectName: "devProfileCard"
                    required property string modelData
                    required property int index
                    readonly property var profile: devModel.profiles[index]
                                                   || ({ name: "", actions: [], closesBrowsers: false })
                    Column {
                        width: parent.width
                        spacing: 8
                        RowLayout {
                            width: parent.width
                            spacing: 12
                            FocusScope {
                                id: nameField
                                Layout.preferredWidth: 220
                                implicitHeight: 28
                                activeFocusOnTab: true
                                Accessible.role: Accessible.EditableText
                                Accessible.name: qsTr("Name")
                                Accessible.description: card.profile.name
                                Squircle {
                                    anchors.fill: parent
                                    radius: 8
                                    color: Theme.paper
                                    borderWidth: 1
                                    borderColor: nameInput.activeFocus ? Theme.accent : Theme.cardBorder
                                }
                                TextInput {
                                    id: nameInput
                                    objectName: "devProfileName"
                                    focus: true
                                    anchors { left: parent.left; right: parent.right; leftMargin: 8; rightMargin: 8
                                              verticalCenter: parent.verticalCenter }
                                    text: card.profile.name
                                    font: Typography.font("subheadline")
                                    color: Theme.ink
                                    selectionColor: Theme.accentTint
                                    selectedTextColor: Theme.ink
                                    clip: true
                                    selectByMouse: true
                                    onTextEdited: devModel.setProfileName(card.modelData, text)
                                    KitText {
                                        anchors.fill: parent
                                        verticalAlignment: Text.AlignVCenter
                                        visible: nameInput.text.length === 0
                                        text: qsTr("Name")
                                        textStyle: "subheadline"
                                        color: Theme.secondaryText
                                    }
                                }
                                FocusRing {
                                    target: nameField
                                    hasFocus: nameInput.activeFocus
                                    controlRadius: 8
                                }
                            }
                            Item { Layout.fillWidth: true }
                            SecondaryButton {
                                size: "compact"
                                text: qsTr("Entfernen")
                                Accessible.name: qsTr("Profil „%1“ entfernen").arg(card.profile.name)
                                enabled: devModel.canRemoveProfile
                                onClicked: devModel.removeProfile(card.modelData)
                            }
                        }
                        Flow {
                            width: parent.width
                            spacing: 14
                            Repeater {
                                model: devModel.actionTitles
                                KitCheckBox {
                                    required property string modelData
                                    required property int index
                                    text: modelData
                                    Accessible.description: card.profile.name
                                    checked: card.profile.actions[index] === true
                                    onToggled: devModel.setProfileAction(card.modelData, index, checked)
                                }
                            }
                            KitCheckBox {
                                text: qsTr("Browser schließen")
                                Accessible.description: card.profile.name
                                checked: card.profile.closesBrowsers === true
                                onToggled: devModel.setClosesBrowsers(card.modelData, checked)
                            }
                        }
                    }
                }
            }
            CardRow {
                SecondaryButton {
                    objectName: "devAddProfile"
                    anchors.verticalCenter: parent.verticalCenter
                    size: "compact"
                    text: qsTr("Profil hinzufügen")
                    enabled: devModel.canAddProfile
                    onClicked: devModel.addProfile()
                }
            }
        }
        InfoAccordion {
            x: 4
            width: parent.width - 8
            title: qsTr("Wie arbeitet ein Profil?")
            text: qsTr("Ein Profil erledigt mehrere Dinge in einem Zug: erst messen, dann einmal fragen, dann arbeiten. „Browser schließen“ beendet laufende Browser vorher freundlich – sonst geben sie ihren Zwischenspeicher nicht her.")
        }
    }

    // ---- Kacheln im Menüleistensymbol

    Column {
        width: parent.width
        spacing: 8

        Heading {
            id: tilesHeader
            text: qsTr("Kacheln im Menüleistensymbol")
            anchor: "dev-kacheln"
        }
        Card {
            Repeater {
                model: devModel.tiles
                CardRow {
                    id: tileRow
                    objectName: "devTileRow"
                    required property var modelData
                    required property int index
                    RowLayout {
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        TileLabel { tile: tileRow.modelData }
                        Item { Layout.fillWidth: true }
                        SymbolButton {
                            symbol: "chevron.up"
                            Accessible.name: qsTr("„%1“ nach oben").arg(tileRow.modelData.title)
                            enabled: tileRow.index > 0
                            onClicked: devModel.moveTile(tileRow.index, -1)
                        }
                        SymbolButton {
                            symbol: "chevron.down"
                            Accessible.name: qsTr("„%1“ nach unten").arg(tileRow.modelData.title)
                            enabled: tileRow.index < devModel.tiles.length - 1
                            onClicked: devModel.moveTile(tileRow.index, 1)
                        }
                        SecondaryButton {
                            size: "compact"
                            text: qsTr("Entfernen")
                            Accessible.name: qsTr("„%1“ entfernen").arg(tileRow.modelData.title)
                            enabled: devModel.tiles.length > 1
                            onClicked: devModel.removeTile(tileRow.index)
                        }
                    }
                }
            }
            CardRow {
                visible: devModel.addable.length > 0
                Flow {
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Text {
                        height: addButtons.count > 0 ? KitEnvironment.buttonMetrics("compact").minHeight : implicitHeight
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("Hinzufügen:")
                        font: Typography.font("caption", false)
                        color: Theme.secondaryText
                        textFormat: Text.PlainText
                    }
                    Repeater {
                        id: addButtons
                        model: devModel.addable
                        SecondaryButton {
                            required property var modelData
                            size: "compact"
                            text: modelData.title
                            Accessible.name: qsTr("„%1“ hinzufügen").arg(modelData.title)
                            onClicked: devModel.addTile(modelData.id)
                        }
                    }
                }
            }
        }
        Column {
            x: 4
            width: parent.width - 8
            spacing: 10
            SectionText {
                width: parent.width
                text: qsTr("Reihenfolge von oben nach unten entspricht links nach rechts, drei je Reihe. Entfernte Kacheln bleiben als Werkzeug erhalten – sie stehen weiter im Hauptfenster unter Mavrix.")
            }
            InfoAccordion {
                width: parent.width
                title: qsTr("Was die Kacheln tun?")
                text: qsTr("„KI-Werkzeuge“ leert die Zwischenspeicher von Claude Code, Claude, Cursor, Windsurf, Visual Studio Code und Zed. „Browser“ leert die Zwischenspeicher aller installierten Browser. „Helfer“ zeigt Hilfsprogramme ohne Fenster, die seit mehr als zehn Minuten laufen – Node, Python, Sprachserver, Playwright. „Modelle“ öffnet die lokalen Sprachmodelle in „Bereinigen“; entfernt wird dort, nie aus der Menüleiste. „Frisch starten“ erledigt Browser, KI-Werkzeuge und DNS-Cache in einem Zug.\n\nAnmeldungen, Zugangsdaten, Verläufe und Projekte bleiben in jedem Fall unberührt.")
            }
        }
    }

    // ---- Tastenkürzel

    Column {
        width: parent.width
        spacing: 8

        Heading {
            id: keysHeader
            text: qsTr("Tastenkürzel")
            anchor: "dev-kuerzel"
        }
        Card {
            Repeater {
                model: devModel.tiles
                CardRow {
                    id: keyRow
                    objectName: "devShortcutRow"
                    required property var modelData
                    readonly property bool recording: modelData.recording === true
                    readonly property bool hasShortcut: modelData.shortcut.length > 0
                    RowLayout {
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        TileLabel { tile: keyRow.modelData }
                        Item { Layout.fillWidth: true }
                        Text {
                            objectName: "devShortcutState"
                            visible: keyRow.recording || keyRow.hasShortcut
                            readonly property bool working: keyRow.modelData.working === true
                            readonly property string reason: keyRow.recording || working
                                                             ? "" : qsTr("Von einem anderen Programm belegt – wirkt nicht.")
                            text: keyRow.recording ? qsTr("Taste drücken …") : keyRow.modelData.shortcut
                            font: keyRow.recording ? Typography.font("caption", true) : Typography.font("body", true)
                            color: keyRow.recording ? Theme.accent : working ? Theme.ink : Theme.danger
                            textFormat: Text.PlainText
                            Tooltip.text: reason
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.description: reason
                        }
                        SecondaryButton {
                            objectName: "devRecordButton"
                            size: "compact"
                            text: keyRow.recording ? qsTr("Abbrechen") : qsTr("Ändern")
                            Accessible.name: keyRow.recording
                                             ? qsTr("Aufnahme des Tastenkürzels für „%1“ abbrechen").arg(keyRow.modelData.title)
                                             : qsTr("Tastenkürzel für „%1“ ändern").arg(keyRow.modelData.title)
                            Accessible.description: keyRow.recording ? qsTr("Taste drücken …") : keyRow.modelData.shortcut
                            onClicked: keyRow.recording ? devModel.stopRecording()
                                                        : devModel.startRecording(keyRow.modelData.id)
                        }
                        SecondaryButton {
                            size: "compact"
                            text: qsTr("Entfernen")
                            Accessible.name: qsTr("Tastenkürzel für „%1“ entfernen").arg(keyRow.modelData.title)
                            enabled: keyRow.hasShortcut
                            onClicked: devModel.removeShortcut(keyRow.modelData.id)
                        }
                    }
                }
            }
        }
        InfoAccordion {
            x: 4
            width: parent.width - 8
            title: qsTr("Wie funktionieren Tastenkürzel?")
            text: qsTr("Gilt systemweit, auch wenn ein anderes Programm vorn ist. Mindestens eine Zusatztaste (⌘, ⌥, ⌃ oder ⇧). Ausgelöst öffnet sich das Menüleistenfenster und zeigt den Vorgang – gefragt wird wie immer, bevor etwas geschieht. Quorvel sieht nur diese Kürzel, nicht deine Tastatur.")
        }
    }
}
