import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens.Settings

// One row of a settings section, drawn by its kind: a switch, a choice, a
// status, an action or the app's name and version.
CardRow {
    id: settingsRow
    required property var modelData
    property var pageModel

    readonly property string kind: modelData.kind
    readonly property var options: modelData.options
    // Segments that leave the title too little room go under it, three a line.
    readonly property real segmentsWidth: {
        let widest = 0
        for (let i = 0; i < options.length; ++i)
            widest = Math.max(widest, Typography.width(String(options[i].title), "caption", true))
        return (widest + 24) * options.length + 4
    }
    readonly property bool wideChoice: kind === "choice" && (options.length > 3 || segmentsWidth > width * 0.7)

    RowLayout {
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        enabled: settingsRow.modelData.enabled
        opacity: enabled ? 1 : 0.45

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: settingsRow.modelData.title
                font: settingsRow.kind === "about" ? Typography.sized(20, true) : Typography.font("body", false)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Accessible.role: settingsRow.kind === "about" ? Accessible.Heading : Accessible.StaticText
            }
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                text: settingsRow.kind === "about" ? settingsRow.modelData.value : settingsRow.modelData.detail
                font: settingsRow.kind === "about" ? Typography.sized(14, false) : Typography.font("caption", false)
                color: Theme.secondaryText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            // Many choices: segments in lines of three, under the title.
            Column {
                visible: settingsRow.wideChoice
                Layout.topMargin: 6
                spacing: 6
                Repeater {
                    model: settingsRow.wideChoice ? Math.ceil(settingsRow.options.length / 3) : 0
                    PelkamSwitch {
                        required property int index
                        options: settingsRow.options.slice(index * 3, index * 3 + 3)
                        selection: settingsRow.modelData.value
                        Accessible.name: settingsRow.modelData.title
                        onPicked: value => settingsRow.pageModel.choose(settingsRow.modelData.key, value)
                    }
                }
            }
        }

        PowerSwitch {
            visible: settingsRow.kind === "switch"
            Layout.alignment: Qt.AlignVCenter
            isOn: settingsRow.modelData.value === true
            Accessible.name: settingsRow.modelData.title
            onClicked: settingsRow.pageModel.setSwitch(settingsRow.modelData.key, !isOn)
        }
        PelkamSwitch {
            visible: settingsRow.kind === "choice" && !settingsRow.wideChoice
            Layout.alignment: Qt.AlignVCenter
            options: visible ? settingsRow.options : []
            selection: settingsRow.modelData.value
            Accessible.name: settingsRow.modelData.title
            onPicked: value => settingsRow.pageModel.choose(settingsRow.modelData.key, value)
        }
        Row {
            visible: settingsRow.kind === "status"
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
            SymbolIcon {
                visible: settingsRow.modelData.tone === "success"
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: 14
                color: Theme.successText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: settingsRow.kind === "status" ? settingsRow.modelData.value : ""
                font: Typography.font("body", settingsRow.modelData.tone === "success")
                color: settingsRow.modelData.tone === "success" ? Theme.successText : Theme.ink
                textFormat: Text.PlainText
            }
        }
        SecondaryButton {
            visible: settingsRow.kind === "action"
            Layout.alignment: Qt.AlignVCenter
            size: "compact"
            text: settingsRow.kind === "action" ? settingsRow.modelData.value : ""
            onClicked: settingsRow.pageModel.trigger(settingsRow.modelData.key)
        }
    }
}
