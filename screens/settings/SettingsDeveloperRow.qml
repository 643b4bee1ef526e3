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
    // By kind, not by `visible`: that follows the page's own visibility too,
    // and a page kept hidden would lay every row out again as it shows.
    readonly property bool isFolder: kind === "folder"
    readonly property bool isAdding: kind === "folderAdd"
    readonly property bool isPorts: kind === "ports"
    readonly property bool isMinutes: kind === "minutes"
    readonly property bool isLog: kind === "logButtons"

    implicitHeight: Math.max(devRow.isFolder ? folder.implicitHeight : 0,
                             devRow.isAdding ? adding.implicitHeight : 0,
                             devRow.isPorts ? ports.implicitHeight : 0,
                             devRow.isMinutes ? minutes.implicitHeight : 0,
                             devRow.isLog ? log.implicitHeight : 0)

    RowLayout {
        id: folder
        visible: devRow.isFolder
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
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            KitText {
                objectName: "folderPath"
                Layout.fillWidth: true
                text: devRow.isFolder ? devRow.modelData.title : ""
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            // An entry the AI-tool scan leaves out, and why.
            KitText {
                objectName: "folderNotInUse"
                Layout.fillWidth: true
                visible: text.length > 0
                text: devRow.isFolder ? devRow.modelData.detail : ""
                font: Typography.sized(12, false)
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
        }
        SecondaryButton {
            Layout.alignment: Qt.AlignVCenter
            size: "compact"
            text: qsTr("Entfernen")
            Accessible.name: qsTr("„%1“ entfernen").arg(devRow.isFolder ? devRow.modelData.title : "")
            onClicked: devRow.pageModel.trigger(devRow.modelData.key)
        }
    }

    RowLayout {
        id: adding
        visible: devRow.isAdding
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        SecondaryButton {
            Layout.alignment: Qt.AlignVCenter
            size: "compact"
            enabled: devRow.modelData.enabled
            text: devRow.isAdding ? devRow.modelData.title : ""
            onClicked: devRow.pageModel.trigger(devRow.modelData.key)
        }
        KitText {
            objectName: "folderRefusal"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            visible: text.length > 0
            text: devRow.isAdding ? devRow.modelData.detail : ""
            font: Typography.sized(13, false)
            color: Theme.danger
            wrapMode: Text.Wrap
        }
        Item { Layout.fillWidth: true; visible: devRow.modelData.detail.length === 0 }
    }

    RowLayout {
        id: ports
        visible: devRow.isPorts
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: devRow.isPorts ? devRow.modelData.title : ""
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
            Accessible.ignored: !visible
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
                    text: devRow.isPorts ? devRow.modelData.detail : ""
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
        visible: devRow.isMinutes
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        KitText {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: devRow.isMinutes ? devRow.modelData.title : ""
            wrapMode: Text.Wrap
        }
        KitText {
            Layout.alignment: Qt.AlignVCenter
            Layout.rightMargin: 4
            text: devRow.isMinutes ? devRow.modelData.detail : ""
            color: Theme.secondaryText
        }
        Repeater {
            model: devRow.isMinutes ? devRow.modelData.options : []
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
        visible: devRow.isLog
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Repeater {
            model: devRow.isLog ? devRow.modelData.options : []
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
