import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens.Settings

// The rows of the Mavrix page that the generic row does not draw: an extra
// folder with "Entfernen", the button that adds one with the last refusal
// beside it, the ports field, the minutes stepper and the two log buttons.
Item {
    id: devRow
    required property var modelData
    property var pageModel

    readonly property string kind: modelData.kind

    implicitHeight: Math.max(folder.visible ? folder.implicitHeight : 0,
                             adding.visible ? adding.implicitHeight : 0,
                             ports.visible ? ports.implicitHeight : 0,
                             minutes.visible ? minutes.implicitHeight : 0,
                             log.visible ? log.implicitHeight : 0)

    RowLayout {
        id: folder
        visible: devRow.kind === "folder"
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: "folder"
            size: 15
            color: Theme.secondaryText
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: folder.visible ? devRow.modelData.title : ""
            font: Typography.font("body", false)
            color: Theme.ink
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        SecondaryButton {
            Layout.alignment: Qt.AlignVCenter
            size: "compact"
            text: qsTr("Entfernen")
            Accessible.description: devRow.modelData.title
            onClicked: devRow.pageModel.trigger(devRow.modelData.key)
        }
    }

    RowLayout {
        id: adding
        visible: devRow.kind === "folderAdd"
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        SecondaryButton {
            Layout.alignment: Qt.AlignVCenter
            size: "compact"
            enabled: devRow.modelData.enabled
            text: adding.visible ? devRow.modelData.title : ""
            onClicked: devRow.pageModel.trigger(devRow.modelData.key)
        }
        Text {
            objectName: "folderRefusal"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            visible: text.length > 0
            text: adding.visible ? devRow.modelData.detail : ""
            font: Typography.sized(13, false)
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Item { Layout.fillWidth: true; visible: devRow.modelData.detail.length === 0 }
    }

    RowLayout {
        id: ports
        visible: devRow.kind === "ports"
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: ports.visible ? devRow.modelData.title : ""
            font: Typography.font("body", false)
            color: Theme.ink
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        FocusScope {
            id: field
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 200
            implicitHeight: 28
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: devRow.modelData.title
            Squircle {
                anchors.fill: parent
                radius: 7
                color: Theme.paper
                borderWidth: 1
                borderColor: input.activeFocus ? Theme.accent : Theme.cardBorder
            }
            TextInput {
                id: input
                objectName: "portsInput"
                focus: true
                anchors { left: parent.left; right: parent.right; leftMargin: 8; rightMargin: 8
                          verticalCenter: parent.verticalCenter }
                font: Typography.font("subheadline", false)
                color: Theme.ink
                selectionColor: Theme.accentTint
                selectedTextColor: Theme.ink
                clip: true
                selectByMouse: true
                // The text as typed; a rebuilt row starts from the model's copy.
                Component.onCompleted: text = devRow.pageModel ? devRow.pageModel.portsText : ""
                onTextEdited: devRow.pageModel.setPortsText(text)
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: input.text.length === 0
                    text: ports.visible ? devRow.modelData.detail : ""
                    font: input.font
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                }
            }
            FocusRing {
                target: field
                hasFocus: input.activeFocus
                controlRadius: 7
            }
        }
    }

    RowLayout {
        id: minutes
        visible: devRow.kind === "minutes"
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: minutes.visible ? devRow.modelData.title : ""
            font: Typography.font("body", false)
            color: Theme.ink
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Text {
            Layout.alignment: Qt.AlignVCenter
            Layout.rightMargin: 4
            text: minutes.visible ? devRow.modelData.detail : ""
            font: Typography.font("body", false)
            color: Theme.secondaryText
            textFormat: Text.PlainText
        }
        Repeater {
            model: minutes.visible ? devRow.modelData.options : []
            SecondaryButton {
                required property var modelData
                required property int index
                Layout.alignment: Qt.AlignVCenter
                size: "compact"
                fixedWidth: 30
                enabled: modelData.enabled
                Accessible.name: index === 0 ? qsTr("Eine Minute weniger") : qsTr("Eine Minute mehr")
                onClicked: devRow.pageModel.trigger(modelData.value)
                SymbolIcon {
                    anchors.centerIn: parent
                    name: index === 0 ? "minus" : "plus"
                    size: 12
                    color: Theme.ink
                }
            }
        }
    }

    RowLayout {
        id: log
        visible: devRow.kind === "logButtons"
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Repeater {
            model: log.visible ? devRow.modelData.options : []
            SecondaryButton {
                required property var modelData
                Layout.alignment: Qt.AlignVCenter
                size: "compact"
                enabled: devRow.modelData.enabled
                text: modelData.title
                onClicked: devRow.pageModel.trigger(modelData.value)
            }
        }
        Item { Layout.fillWidth: true }
    }
}
