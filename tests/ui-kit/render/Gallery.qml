import QtQuick
import QtQuick.Layouts
import Quorvel.Kit

// Every component of the kit on one page, for the offscreen render test.
Rectangle {
    id: page
    width: 980
    height: 1180
    color: Theme.paper

    property bool selectAllA: true
    property bool selectAllB: false
    property string mode: "apps"
    property bool powerOn: true

    RowLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 28

        ColumnLayout {
            Layout.preferredWidth: 440
            Layout.maximumWidth: 440
            Layout.alignment: Qt.AlignTop
            spacing: 18

            KitText { text: "Bereinigen"; textStyle: "largeTitle"; bold: true }
            SectionText {
                Layout.fillWidth: true
                text: "Quorvel findet Caches, Protokolle und Reste entfernter Programme – alles landet zuerst im Papierkorb."
            }

            SectionHeader { text: "Schaltflächen"; Layout.fillWidth: true }
            Flow {
                Layout.fillWidth: true
                spacing: 10
                ProminentButton { objectName: "hoverProminent"; text: "Jetzt bereinigen" }
                ProminentButton { text: "Löschen"; tone: "danger" }
                SecondaryButton { objectName: "hoverSecondary"; text: "Abbrechen" }
                ProminentButton { text: "Kompakt"; size: "compact" }
                SecondaryButton { text: "Details"; size: "compact" }
                ProminentButton { text: "Feste Breite"; fixedWidth: 200 }
                SecondaryButton { text: "Deaktiviert"; enabled: false }
                ProminentButton { objectName: "focusedButton"; text: "Mit Fokus" }
            }

            SectionHeader { text: "Hinweise – Größe"; Layout.fillWidth: true }
            HintBox {
                Layout.fillWidth: true
                text: "Für diesen Bereich braucht Quorvel vollen Festplattenzugriff."
                SecondaryButton { text: "Öffnen"; size: "compact" }
            }
            HintBox {
                Layout.fillWidth: true
                tone: "danger"
                text: "Drei Objekte konnten nicht gelöscht werden, weil sie gerade benutzt werden. Beende die Programme und versuche es erneut."
                SecondaryButton { text: "Erneut versuchen"; size: "compact" }
            }
            HintBox {
                Layout.fillWidth: true
                tone: "success"
                text: "4,2 GB freigegeben – schön aufgeräumt!"
            }

            SectionHeader { text: "Schalter"; Layout.fillWidth: true }
            RowLayout {
                spacing: 14
                PowerSwitch { objectName: "hoverPower"; isOn: page.powerOn; onClicked: page.powerOn = !page.powerOn }
                PowerSwitch { isOn: false }
                PelkamSwitch {
                    options: [{ value: "apps", title: "Programme" }, { value: "brew", title: "Homebrew" },
                              { value: "all", title: "Alle" }]
                    selection: page.mode
                    onPicked: value => page.mode = value
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 18
                SelectAllCheckbox { text: "Alle auswählen"; states: [true, false] }
                SelectAllCheckbox { text: "Alle"; states: [true, true] }
                SelectAllCheckbox { text: "Leer"; states: [] }
                KitCheckBox { text: "Papierkorb"; checked: false }
            }

            SectionHeader { text: "Abzeichen"; Layout.fillWidth: true }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Badge { text: "App Store" }
                Badge { text: "sicher"; foreground: Theme.successText; background: Theme.successTint }
                Badge { text: "ansehen"; foreground: Theme.hintText; background: Theme.hintTint }
                Badge { text: "gesperrt"; foreground: Theme.badgeMutedText; background: Theme.badgeMutedFill }
                Badge { text: "Eine sehr lange Beschriftung"; fixedWidth: 110 }
            }

            SectionHeader { text: "Marke"; Layout.fillWidth: true }
            RowLayout {
                spacing: 14
                MavrixMark { font: Typography.font("title2", true); proColor: Theme.ink }
                MavrixPill { opensMavrix: true }
                MavrixPill {}
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 18

            CardSection {
                Layout.fillWidth: true
                title: "Allgemein"
                footer: "Quorvel startet mit dem Mac und wartet still in der Menüleiste."
                trailing: SecondaryButton { text: "Zurücksetzen"; size: "compact" }
                CardRow {
                    RowLayout {
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        SymbolIcon { name: "trash"; color: Theme.accent; size: 18 }
                        KitText { text: "Papierkorb"; Layout.fillWidth: true }
                        KitText { text: "1,2 GB"; color: Theme.secondaryText }
                    }
                }
                CardRow {
                    RowLayout {
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        SymbolIcon { name: "folder"; color: Theme.accent; size: 18 }
                        KitText { text: Format.path("/tmp/none/Documents"); Layout.fillWidth: true }
                        PowerSwitch { isOn: true }
                    }
                }
                CardRow {
                    RowLayout {
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        SymbolIcon {
                            objectName: "expectedPlaceholder"
                            name: "gibt.es.nicht"
                            color: Theme.secondaryText
                            size: 18
                        }
                        KitText { text: "Unbekanntes Symbol"; Layout.fillWidth: true }
                        Badge { text: "neu"; foreground: Theme.badgeText; background: Theme.badgeFill }
                    }
                }
                CardRow {
                    KitText { anchors.verticalCenter: parent.verticalCenter; text: "Ein Text allein" }
                }
                CardRow {
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        KitText { text: "Zwei Zeilen"; textStyle: "headline"; bold: true }
                        KitText { text: "untereinander"; textStyle: "subheadline"; color: Theme.secondaryText }
                    }
                }
            }

            CardSection {
                Layout.fillWidth: true
                title: "Leer"
            }

            InfoAccordion {
                objectName: "hoverAccordion"
                Layout.fillWidth: true
                title: "Was passiert beim Bereinigen?"
                text: "Quorvel verschiebt alles in den Papierkorb."
            }
            InfoAccordion {
                objectName: "openAccordion"
                Layout.fillWidth: true
                title: "Wozu braucht Quorvel Festplattenzugriff?"
                text: "Ohne vollen Festplattenzugriff sieht Quorvel die Caches von Mail, Safari und Nachrichten nicht. Die Berechtigung lässt sich jederzeit wieder entziehen."
                isOpen: true
            }

            RowLayout {
                spacing: 8
                KitText { text: "Noch Fragen?"; textStyle: "subheadline" }
                MailLink { objectName: "hoverMail" }
            }

            SectionHeader { text: "Symbole"; Layout.fillWidth: true }
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: ["sparkles", "trash", "checkmark.circle.fill", "exclamationmark.triangle.fill",
                            "info.circle.fill", "gearshape", "magnifyingglass", "folder", "globe", "brain",
                            "hammer", "memorychip", "internaldrive", "stethoscope", "network", "leaf.fill",
                            "lock.fill", "paintpalette", "shippingbox", "bell.badge.fill", "party.popper.fill",
                            "arrow.triangle.2.circlepath", "xmark", "chevron.down", "power", "?"]
                    SymbolIcon {
                        objectName: modelData === "?" ? "expectedPlaceholder" : ""
                        name: modelData
                        size: 20
                        color: Theme.accent
                    }
                }
            }
            // Outline beside .fill, then one symbol in every weight.
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: ["checkmark.circle", "checkmark.circle.fill", "checkmark.seal", "checkmark.seal.fill",
                            "arrow.down.circle", "arrow.down.circle.fill", "circle.lefthalf.filled", "trash",
                            "trash.circle.fill", "lock", "lock.fill"]
                    SymbolIcon { name: modelData; size: 20; color: Theme.accent }
                }
                Repeater {
                    model: ["ultralight", "light", "regular", "semibold", "black"]
                    SymbolIcon { name: "gearshape"; weight: modelData; size: 20; color: Theme.ink }
                }
                FreezeNoticeSpinner { running: false; phase: 4 }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: 230
                Squircle {
                    anchors.fill: parent
                    radius: 14
                    color: Theme.raised
                    borderWidth: 1
                    borderColor: Theme.cardBorder
                }
                EmptyStateView {
                    anchors.fill: parent
                    symbol: "checkmark.seal"
                    title: "Alles aktuell"
                    text: "Für keines deiner Programme gibt es gerade ein Update. Quorvel sieht regelmäßig nach."
                }
            }
        }
    }
}
