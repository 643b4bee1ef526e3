import QtQuick
import QtQuick.Layouts
import Quorvel.Kit

// One row of a settings section, drawn by its kind: a switch, a choice, a
// status, an action or the app's name and version.
CardRow {
    id: row
    required property var modelData
    property var pageModel

    readonly property string kind: modelData.kind
    readonly property var options: modelData.options
    readonly property bool wideChoice: kind === "choice" && options.length > 3

    RowLayout {
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        enabled: row.modelData.enabled
        opacity: enabled ? 1 : 0.45

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.modelData.title
                font: row.kind === "about" ? Typography.sized(20, true) : Typography.font("body", false)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Accessible.role: row.kind === "about" ? Accessible.Heading : Accessible.StaticText
            }
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.kind === "about" ? row.modelData.value : row.modelData.detail
                font: row.kind === "about" ? Typography.sized(14, false) : Typography.font("caption", false)
                color: Theme.secondaryText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            // Many choices: segments in lines of three, under the title.
            Column {
                visible: row.wideChoice
                Layout.topMargin: 6
                spacing: 6
                Repeater {
                    model: row.wideChoice ? Math.ceil(row.options.length / 3) : 0
                    PelkamSwitch {
                        required property int index
                        options: row.options.slice(index * 3, index * 3 + 3)
                        selection: row.modelData.value
                        Accessible.name: row.modelData.title
                        onPicked: value => row.pageModel.choose(row.modelData.key, value)
                    }
                }
            }
        }

        PowerSwitch {
            visible: row.kind === "switch"
            Layout.alignment: Qt.AlignVCenter
            isOn: row.modelData.value === true
            Accessible.name: row.modelData.title
            onClicked: row.pageModel.setSwitch(row.modelData.key, !isOn)
        }
        PelkamSwitch {
            visible: row.kind === "choice" && !row.wideChoice
            Layout.alignment: Qt.AlignVCenter
            options: visible ? row.options : []
            selection: row.modelData.value
            Accessible.name: row.modelData.title
            onPicked: value => row.pageModel.choose(row.modelData.key, value)
        }
        Row {
            visible: row.kind === "status"
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
            SymbolIcon {
                visible: row.modelData.tone === "success"
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: 14
                color: Theme.successText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.kind === "status" ? row.modelData.value : ""
                font: Typography.font("body", row.modelData.tone === "success")
                color: row.modelData.tone === "success" ? Theme.successText : Theme.ink
                textFormat: Text.PlainText
            }
        }
        SecondaryButton {
            visible: row.kind === "action"
            Layout.alignment: Qt.AlignVCenter
            size: "compact"
            text: row.kind === "action" ? row.modelData.value : ""
            onClicked: row.pageModel.trigger(row.modelData.key)
        }
    }
}
