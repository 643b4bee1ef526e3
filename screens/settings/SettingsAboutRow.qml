import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Settings

// The rows of the About page that the generic row does not draw: the app's
// identity with the update check, a link, and the start of the removal.
Item {
    id: aboutRow

    property var modelData
    property var pageModel
    property SelfRemovalFlow removalFlow

    readonly property string kind: modelData ? modelData.kind : ""

    implicitWidth: parent ? parent.width : 0
    implicitHeight: kind === "aboutIdentity" ? identity.implicitHeight
                  : kind === "link" ? link.implicitHeight
                  : removal.implicitHeight

    // Icon, name, version and tagline; the check and its status on the right.
    RowLayout {
        id: identity
        visible: aboutRow.kind === "aboutIdentity"
        width: parent.width
        spacing: 16
        QuorvelIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            size: 72
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: "Quorvel"
                font: Typography.sized(20, true)
                color: Theme.ink
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TextEdit {
                Layout.fillWidth: true
                text: aboutRow.modelData ? aboutRow.modelData.value : ""
                font: Typography.sized(14, false)
                color: Theme.secondaryText
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                text: aboutRow.modelData ? aboutRow.modelData.detail : ""
                font: Typography.sized(14, false)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            Layout.leftMargin: 12
            spacing: 6
            SecondaryButton {
                Layout.alignment: Qt.AlignRight
                size: "compact"
                text: aboutRow.modelData && aboutRow.kind === "aboutIdentity" ? aboutRow.modelData.button : ""
                enabled: !!aboutRow.modelData && aboutRow.modelData.enabled
                onClicked: aboutRow.pageModel.trigger(aboutRow.modelData.key)
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: aboutRow.modelData && aboutRow.kind === "aboutIdentity" ? aboutRow.modelData.status : ""
                font: Typography.sized(13, false)
                color: Theme.secondaryText
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
            }
        }
    }

    // A labelled link ("Kontakt") or a link alone with its arrow.
    RowLayout {
        id: link
        visible: aboutRow.kind === "link"
        width: parent.width
        spacing: 12
        Text {
            visible: text.length > 0
            Layout.fillWidth: true
            text: aboutRow.modelData && aboutRow.kind === "link" ? aboutRow.modelData.title : ""
            font: Typography.font("body", false)
            color: Theme.ink
            textFormat: Text.PlainText
        }
        // A Tab stop: Space or Return opens the address as a click does.
        T.AbstractButton {
            id: linkButton
            objectName: "aboutLink"
            Layout.fillWidth: aboutRow.modelData ? aboutRow.modelData.title.length === 0 : false
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: linkLabel.implicitWidth
            implicitHeight: linkLabel.implicitHeight
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            padding: 0
            onClicked: aboutRow.pageModel.trigger(aboutRow.modelData.key)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            contentItem: Item {
                Row {
                    id: linkLabel
                    // Labelled: at the trailing edge; alone: at the leading one.
                    x: aboutRow.modelData && aboutRow.modelData.title.length > 0 ? parent.width - width : 0
                    spacing: 6
                    SymbolIcon {
                        visible: aboutRow.modelData ? aboutRow.modelData.symbol.length > 0 : false
                        anchors.verticalCenter: parent.verticalCenter
                        name: aboutRow.modelData ? aboutRow.modelData.symbol : ""
                        size: 14
                        color: Theme.accent
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: aboutRow.modelData && aboutRow.kind === "link" ? String(aboutRow.modelData.value) : ""
                        font: Typography.font("body", false)
                        color: linkButton.hovered ? Theme.accentSolid : Theme.accent
                        textFormat: Text.PlainText
                    }
                }
                FocusRing {
                    target: linkLabel
                    hasFocus: linkButton.activeFocus
                    controlRadius: 4
                }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            Accessible.role: Accessible.Link
            Accessible.name: aboutRow.modelData && aboutRow.kind === "link" ? String(aboutRow.modelData.value) : ""
            Accessible.onPressAction: clicked()
            Accessible.ignored: !visible
        }
    }

    // The start of the removal: the dry run first, the sheet after it.
    RowLayout {
        id: removal
        visible: aboutRow.kind === "removal"
        width: parent.width
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: aboutRow.modelData && aboutRow.kind === "removal" ? aboutRow.modelData.title : ""
                font: Typography.font("body", false)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: aboutRow.modelData && aboutRow.kind === "removal" ? aboutRow.modelData.detail : ""
                font: Typography.font("caption", false)
                color: Theme.secondaryText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
        FreezeNoticeSpinner {
            objectName: "removalPreviewSpinner"
            visible: !!aboutRow.removalFlow && aboutRow.removalFlow.previewBusy
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        ProminentButton {
            objectName: "startSelfRemoval"
            Layout.alignment: Qt.AlignVCenter
            tone: "danger"
            size: "compact"
            text: aboutRow.modelData && aboutRow.kind === "removal" ? aboutRow.modelData.value : ""
            // Busy while the dry run runs: one at a time.
            enabled: !!aboutRow.removalFlow && !aboutRow.removalFlow.previewBusy
            onClicked: aboutRow.removalFlow.startPreview()
        }
    }
}
