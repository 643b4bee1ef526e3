import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens.Settings

// One row of a settings section, drawn by its kind: a switch, a choice, a
// status, an action or the app's name and version.
CardRow {
    id: settingsRow
    property var modelData
    property var pageModel
    // The About page's removal, for its row.
    property var removalFlow
    readonly property bool isAboutKind: kind === "aboutIdentity" || kind === "link" || kind === "removal"

    readonly property string kind: modelData.kind
    readonly property var options: modelData.options
    // Segments that leave the title too little room go under it.
    readonly property real widestSegment: {
        let widest = 0
        for (let i = 0; i < options.length; ++i)
            widest = Math.max(widest, Typography.width(String(options[i].title), "caption", true))
        return widest + 24
    }
    readonly property real segmentsWidth: widestSegment * options.length + 4
    // Lines of equal length: six choices that fit five a line go three and three.
    readonly property int perLine: {
        const fit = Math.max(1, Math.floor((width - 32) / widestSegment))
        return Math.ceil(options.length / Math.ceil(options.length / fit))
    }
    // Numbers are stored as numbers, raw values as text.
    function pick(value) {
        if (modelData.numeric)
            pageModel.chooseNumber(modelData.key, value)
        else
            pageModel.choose(modelData.key, value)
    }

    readonly property bool wideChoice: kind === "choice" && (options.length > 3 || segmentsWidth > width * 0.7)

    SettingsAnchorMarker {
        target: layout
        anchor: settingsRow.modelData.anchor
    }

    // The About page's own rows.
    Loader {
        active: settingsRow.isAboutKind
        visible: active
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: SettingsAboutRow {
            modelData: settingsRow.modelData
            pageModel: settingsRow.pageModel
            removalFlow: settingsRow.removalFlow
        }
    }

    // The Mavrix page's own kinds draw themselves.
    readonly property bool developerKind: ["folder", "folderAdd", "ports", "minutes", "logButtons"].indexOf(kind) >= 0
    Loader {
        active: settingsRow.developerKind
        visible: active
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: SettingsDeveloperRow {
            modelData: settingsRow.modelData
            pageModel: settingsRow.pageModel
        }
    }

    RowLayout {
        id: layout
        visible: !settingsRow.isAboutKind && !settingsRow.developerKind
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        // An action row keeps its title; only its button waits.
        enabled: settingsRow.kind === "action" || settingsRow.kind === "button" || settingsRow.modelData.enabled
        opacity: enabled ? 1 : 0.45

        SymbolIcon {
            visible: settingsRow.modelData.symbol.length > 0
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 22
            name: settingsRow.modelData.symbol
            size: 15
            color: settingsRow.modelData.symbolTone === "dev" ? Theme.devAccent : Theme.accent
        }

        ColumnLayout {
            visible: settingsRow.kind !== "hint" && settingsRow.kind !== "button" && settingsRow.kind !== "note"
                     && settingsRow.kind !== "windowMode"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            // Read by name: the kit's texts are labels of the tree.
            KitText {
                Layout.fillWidth: true
                text: settingsRow.modelData.title
                font: settingsRow.kind === "about" ? Typography.sized(20, true) : Typography.font("body", false)
                wrapMode: Text.Wrap
                Accessible.role: settingsRow.kind === "about" ? Accessible.Heading : Accessible.StaticText
            }
            KitText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: settingsRow.kind === "about" ? settingsRow.modelData.value : settingsRow.modelData.detail
                font: settingsRow.kind === "about" ? Typography.sized(14, false) : Typography.font("caption", false)
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            // Many choices: under the title, in lines of one box.
            PelkamSwitch {
                visible: settingsRow.wideChoice
                Layout.topMargin: 6
                options: settingsRow.wideChoice ? settingsRow.options : []
                perLine: settingsRow.perLine
                selection: settingsRow.modelData.value
                Accessible.name: settingsRow.modelData.title
                onPicked: value => settingsRow.pick(value)
            }
        }

        // The control of the row's kind, made only for that kind.
        Loader {
            active: sourceComponent !== null
            // Many choices go under the title instead.
            visible: active && !(settingsRow.kind === "choice" && settingsRow.wideChoice)
            Layout.fillWidth: settingsRow.kind === "windowMode" || settingsRow.kind === "note"
                              || settingsRow.kind === "hint"
            Layout.alignment: Qt.AlignVCenter
            sourceComponent: {
                switch (settingsRow.kind) {
                case "windowMode": return windowModeRow
                case "appearance": return appearancePicker
                case "noticePosition": return noticePositionPicker
                case "switch": return powerSwitch
                case "choice": return narrowChoice
                case "status": return statusValue
                case "note": return note
                case "hint": return hint
                case "button": return button
                case "permission": return permissionValue
                case "action": return actionButton
                }
                return null
            }
        }
    }

    Component {
        id: powerSwitch
        PowerSwitch {
            isOn: settingsRow.modelData.value === true
            Accessible.name: settingsRow.modelData.title
            onClicked: settingsRow.pageModel.setSwitch(settingsRow.modelData.key, !isOn)
        }
    }
    Component {
        id: narrowChoice
        PelkamSwitch {
            options: settingsRow.wideChoice ? [] : settingsRow.options
            selection: settingsRow.modelData.value
            Accessible.name: settingsRow.modelData.title
            onPicked: value => settingsRow.pick(value)
        }
    }
    Component {
        id: statusValue
        Row {
            spacing: 6
            SymbolIcon {
                visible: settingsRow.modelData.tone === "success"
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: 14
                color: Theme.successText
            }
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: settingsRow.modelData.value
                font: Typography.font("body", settingsRow.modelData.tone === "success")
                color: settingsRow.modelData.tone === "success" ? Theme.successText : Theme.ink
            }
        }
    }
    Component {
        id: note
        KitText {
            text: settingsRow.modelData.title
            font: Typography.sized(13, false)
            color: settingsRow.modelData.tone === "danger" ? Theme.danger : Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }
    Component {
        id: hint
        HintBox {
            tone: settingsRow.modelData.tone
            text: settingsRow.modelData.title
        }
    }
    Component {
        id: button
        SecondaryButton {
            size: "compact"
            enabled: settingsRow.modelData.enabled
            text: settingsRow.modelData.title
            onClicked: settingsRow.pageModel.trigger(settingsRow.modelData.key)
        }
    }
    Component {
        id: permissionValue
        SettingsPermissionValue {
            row: settingsRow.modelData
            onPressed: key => settingsRow.pageModel.trigger(key)
        }
    }
    Component {
        id: actionButton
        SecondaryButton {
            size: "compact"
            enabled: settingsRow.modelData.enabled
            text: settingsRow.modelData.value
            onClicked: settingsRow.pageModel.trigger(settingsRow.modelData.key)
        }
    }
    Component {
        id: windowModeRow
        WindowModeRow {
            title: settingsRow.modelData.title
            detail: settingsRow.modelData.detail
            symbol: settingsRow.modelData.choiceSymbol
            isSelected: settingsRow.modelData.selected
            onClicked: settingsRow.pageModel.choose(settingsRow.modelData.key, settingsRow.modelData.choice)
        }
    }
    Component {
        id: appearancePicker
        SettingsAppearancePicker {
            options: settingsRow.options
            selection: settingsRow.modelData.value
            accessibleName: settingsRow.modelData.title
            onPicked: value => settingsRow.pageModel.choose(settingsRow.modelData.key, value)
        }
    }
    Component {
        id: noticePositionPicker
        NoticePositionPicker {
            options: settingsRow.options
            selection: settingsRow.modelData.value
            caption: settingsRow.modelData.caption
            onPicked: value => settingsRow.pageModel.choose(settingsRow.modelData.key, value)
        }
    }
}
