import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Uninstall

// The detail pane of one application: header, then per phase the search
// progress, the leftover list, the removal progress or a result; the bar
// of the phase at the foot. Made anew for each application (keyed by its
// bundle path); the work it starts outlives it.
// Its keys (Ctrl+Backspace removes, Return closes a result) belong to the
// pane: they act only while the focus is in it, never on keys typed into a
// field elsewhere (the search in the header bar). The pane is a focus scope,
// so a control that disappears with its phase leaves the focus in the pane.
FocusScope {
    id: pane
    objectName: "appDetail"

    property string appUrl
    property alias model: vm
    signal finished()

    readonly property bool compact: KitEnvironment.compact
    readonly property real pad: compact ? 14 : 20

    AppDetailViewModel {
        id: vm
        layout: typeof appLayout === "undefined" ? null : appLayout
        appURL: pane.appUrl
        onCloseRequested: pane.finished()
    }

    Keys.onPressed: (event) => {
        if (dialog.visible)
            return
        const removeKey = event.key === Qt.Key_Backspace && (event.modifiers & Qt.ControlModifier)
        const returnKey = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                          && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
        if (removeKey && vm.phaseName === "ready") {
            event.accepted = true
            vm.removeClicked()
        } else if (returnKey && vm.phaseName === "finished") {
            event.accepted = true
            vm.finish()
        } else if (returnKey && vm.phaseName === "restored") {
            event.accepted = true
            vm.restoredDone()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }
    // A click anywhere in the pane gives it the focus (its controls take it
    // themselves).
    TapHandler { onTapped: if (!pane.activeFocus) pane.forceActiveFocus(Qt.MouseFocusReason) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DraggableScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                x: pane.pad
                y: pane.pad
                width: parent.width - 2 * pane.pad
                spacing: pane.compact ? 12 : 18
                // Header.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 72
                        Layout.preferredHeight: 72
                        url: vm.appURL
                        size: 72
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        KitText {
                            objectName: "appName"
                            Layout.fillWidth: true
                            text: vm.appName
                            textStyle: "title"
                            bold: true
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Tooltip.text: truncated ? text : ""
                            Accessible.role: Accessible.Heading
                        }
                        KitText {
                            visible: vm.versionLine.length > 0
                            text: vm.versionLine
                            textStyle: "subheadline"
                            color: Theme.secondaryText
                        }
                        KitText {
                            Layout.fillWidth: true
                            text: vm.bundleID
                            textStyle: "subheadline"
                            color: Theme.secondaryText
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            Tooltip.text: vm.bundleIDTooltip
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            spacing: 6
                            Repeater {
                                model: vm.badges
                                Badge {
                                    required property var modelData
                                    text: modelData.text
                                    explanation: modelData.explanation
                                }
                            }
                        }
                    }
                    SecondaryButton {
                        objectName: "revealAppButton"
                        Layout.alignment: Qt.AlignTop
                        text: qsTr("Im Finder zeigen")
                        onClicked: vm.revealApp()
                    }
                }

                // Progress of the searching, removing and restoring phases.
                Row {
                    visible: vm.progressText.length > 0
                    Layout.topMargin: 20
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 10
                    SpinningSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.triangle.2.circlepath"
                        isActive: parent.visible
                        size: 15
                        color: Theme.secondaryText
                    }
                    KitText {
                        objectName: "progressText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.progressText
                        color: Theme.secondaryText
                    }
                }

                LeftoverList {
                    Layout.fillWidth: true
                    visible: vm.phaseName === "ready"
                    model: vm
                }
                RemovalResultView {
                    Layout.fillWidth: true
                    visible: vm.phaseName === "finished"
                    model: vm
                }
                RestoreResultView {
                    Layout.fillWidth: true
                    visible: vm.phaseName === "restored"
                    model: vm
                }
                // Room below the last card.
                Item { implicitWidth: 1; implicitHeight: Math.max(0, pane.pad - (pane.compact ? 12 : 18)) }
            }
        }

        // Action bar.
        PaneBar {
            Layout.fillWidth: true
            visible: vm.phaseName === "ready"
            sidePadding: 24
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                KitText {
                    objectName: "selectionLine"
                    Layout.fillWidth: true
                    text: vm.selectionLine
                    bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    visible: vm.adminLine.length > 0
                    spacing: 5
                    SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: "lock"; size: 12; color: Theme.secondaryText }
                    KitText { text: vm.adminLine; textStyle: "caption"; color: Theme.secondaryText }
                }
            }
            ProminentButton {
                objectName: "removeButton"
                text: vm.removeButtonTitle
                tone: vm.isPermanent ? "danger" : "accent"
                enabled: vm.canRemove
                onClicked: vm.removeClicked()
            }
        }

        // Finish bar.
        PaneBar {
            Layout.fillWidth: true
            visible: vm.phaseName === "finished"
            sidePadding: pane.compact ? 14 : 20
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                // Both lines wrap beside the two buttons rather than lose their end.
                KitText {
                    objectName: "finishTitle"
                    Layout.fillWidth: true
                    text: vm.finishTitle
                    bold: true
                    wrapMode: Text.WordWrap
                }
                KitText {
                    objectName: "finishHint"
                    Layout.fillWidth: true
                    text: vm.finishHint
                    textStyle: "caption"
                    color: Theme.secondaryText
                    wrapMode: Text.WordWrap
                }
            }
            SecondaryButton {
                objectName: "undoButton"
                visible: vm.canRestore
                text: qsTr("Rückgängig machen")
                Tooltip.text: qsTr("Legt alles, was gerade in den Papierkorb gelegt wurde, an seinen alten Platz zurück.")
                onClicked: vm.undo()
            }
            ProminentButton {
                objectName: "finishButton"
                text: qsTr("Abschließen")
                Tooltip.text: vm.finishTooltip
                onClicked: vm.finish()
            }
        }

        // Restored bar.
        PaneBar {
            Layout.fillWidth: true
            visible: vm.phaseName === "restored"
            sidePadding: pane.compact ? 14 : 20
            Item { Layout.fillWidth: true }
            ProminentButton {
                objectName: "doneButton"
                text: qsTr("Fertig")
                onClicked: vm.restoredDone()
            }
        }
    }

    ConfirmDialog {
        id: dialog
        slot: vm.dialog
    }
}
