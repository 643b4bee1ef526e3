import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The "Updates" screen: the summary header, the Accessibility hint, the
// notice, then each section while it has rows, in one scrolling column. Every
// text and row comes from the view model; the install confirmations share
// the screen's one dialog.
Rectangle {
    id: screen
    objectName: "updatesView"

    property UpdatesViewModel model: UpdatesViewModel {}
    readonly property bool compact: KitEnvironment.compact
    readonly property var appLayoutModel: typeof appLayout === "undefined" ? null : appLayout
    readonly property real buttonWidth: UpdateGrid.buttonWidth
    // The height that shows every section without scrolling.
    readonly property real contentNeed: column.y + column.implicitHeight

    color: Theme.paper
    implicitWidth: 980
    implicitHeight: 720

    Component.onCompleted: model.appear(appLayoutModel, UpdateGrid.totalWidth, compact)

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                screen.model.becameActive()
        }
    }

    ReportsDetailArea {
        anchors.fill: parent
        layout: screen.appLayoutModel
    }

    DraggableScrollView {
        id: scroller
        objectName: "updatesScroller"
        anchors.fill: parent

        Column {
            id: column
            readonly property real pad: screen.compact ? 14 : 20
            x: pad
            y: pad
            width: parent.width - 2 * pad
            spacing: screen.compact ? 12 : 18
            bottomPadding: pad

            UpdatesSummary {
                width: parent.width
                model: screen.model
                buttonWidth: screen.buttonWidth
            }

            HintBox {
                objectName: "accessibilityHint"
                visible: screen.model.showsAccessibilityHint && screen.model.accessibilityUnavailable.length === 0
                width: parent.width
                tone: "hint"
                text: qsTr("Damit Quorvel in einer App direkt „Nach Updates suchen“ öffnen kann, braucht es die Berechtigung „Bedienungshilfen“. Ohne sie wird die App nur geöffnet.")
                SecondaryButton {
                    objectName: "grantButton"
                    size: "compact"
                    fixedWidth: screen.buttonWidth
                    text: qsTr("Freigeben")
                    onClicked: screen.model.requestAccessibility()
                }
            }
            // Where the permission does not exist, the hint says what
            // happens instead and offers nothing to grant.
            HintBox {
                objectName: "accessibilityHint"
                visible: screen.model.showsAccessibilityHint && screen.model.accessibilityUnavailable.length > 0
                width: parent.width
                tone: "hint"
                text: screen.model.accessibilityUnavailable
            }

            UpdatesNotice {
                width: parent.width
                model: screen.model
            }

            CardSection {
                objectName: "recentCard"
                visible: screen.model.recent.count > 0
                width: parent.width
                title: screen.model.recentTitle
                trailing: SecondaryButton {
                    objectName: "allDoneButton"
                    size: "compact"
                    text: qsTr("Alle erledigt")
                    Tooltip.text: qsTr("Alle Updates als erledigt markieren – die Einträge und die gesicherten Vorversionen verschwinden")
                    onClicked: screen.model.dismissAllRecent()
                }
                Repeater {
                    model: screen.model.recent
                    RecentRowSlot {
                        width: parent ? parent.width : 0
                        view: screen.model
                    }
                }
            }

            UpdatesAvailable {
                visible: screen.model.availableCount > 0
                width: parent.width
                model: screen.model
            }

            CardSection {
                objectName: "skippedCard"
                visible: screen.model.skipped.count > 0
                width: parent.width
                title: qsTr("Übersprungen")
                footer: qsTr("Diese Versionen werden nicht mehr gemeldet. Eine neuere Version erscheint wieder oben.")
                Repeater {
                    model: screen.model.skipped
                    CompactRowSlot {
                        width: parent ? parent.width : 0
                        view: screen.model
                    }
                }
            }

            UpdatesGroup {
                objectName: "managedGroup"
                width: parent.width
                group: "managed"
                title: qsTr("Aktualisieren sich selbst")
                footer: screen.model.managedFooter
                rows: screen.model.managed
                isOpen: screen.model.showsManaged
                view: screen.model
            }
            UpdatesGroup {
                objectName: "unconfirmedGroup"
                width: parent.width
                group: "unconfirmed"
                title: qsTr("Öffentlich genannt – für diesen Mac nicht bestätigt")
                footer: screen.model.unconfirmedFooter
                rows: screen.model.unconfirmed
                isOpen: screen.model.showsUnconfirmed
                view: screen.model
            }
            UpdatesGroup {
                objectName: "upToDateGroup"
                width: parent.width
                group: "upToDate"
                title: qsTr("Aktuell")
                rows: screen.model.upToDate
                isOpen: screen.model.showsUpToDate
                view: screen.model
            }
            UpdatesGroup {
                objectName: "unknownGroup"
                width: parent.width
                group: "unknown"
                title: qsTr("Nicht prüfbar")
                footer: screen.model.unknownFooter
                rows: screen.model.unknown
                isOpen: screen.model.showsUnknown
                view: screen.model
            }
        }
    }

    ConfirmDialog {
        slot: screen.model.dialog
    }
}
