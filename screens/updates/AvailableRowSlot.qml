import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One available update in its card: name, versions and state line at the
// left, the mechanism and the buttons of the row's state in fixed columns at
// the right. Bound to one row of the view model's list.
CardRow {
    id: row
    objectName: "availableRow"

    required property string id
    required property string name
    required property string installedVersion
    required property string latestVersion
    required property string mechanismLabel
    required property string mechanismExplanation
    required property string kind
    required property bool hasAction
    required property string stateKind
    required property string stateText
    required property string stepLabel
    required property var fraction
    required property bool canOverride
    required property string releaseNotes
    property UpdatesViewModel view
    property real buttonWidth: 132

    readonly property bool free: stateKind === "idle" || stateKind === "handedOff" || stateKind === "done"
    readonly property bool busy: stateKind === "installing" || stateKind === "openingApp" || stateKind === "watching"
    readonly property string mainTitle: ({
        install: qsTr("Installieren"), appStore: qsTr("Im App Store"),
        inApp: qsTr("In der App"), website: qsTr("Download-Seite")
    })[kind] || ""

    Item {
        width: row.width - 28
        height: Math.max(texts.implicitHeight, controls.height)

        AppIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            url: row.id
            size: 34
        }
        Column {
            id: texts
            anchors { left: icon.right; leftMargin: 12; right: controls.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 3
            KitText { width: parent.width; text: row.name; bold: true; elide: Text.ElideRight }
            KitText {
                width: parent.width
                text: row.installedVersion + " → " + row.latestVersion
                textStyle: "subheadline"
                color: Theme.secondaryText
                elide: Text.ElideRight
            }
            KitText {
                width: parent.width
                visible: text.length > 0
                text: row.stateKind === "failed" || row.stateKind === "done" || row.stateKind === "handedOff" ? row.stateText : ""
                textStyle: "caption"
                color: row.stateKind === "failed" ? Theme.danger : Theme.successText
                wrapMode: Text.Wrap
            }
        }
        Row {
            id: controls
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 10
            Badge {
                anchors.verticalCenter: parent.verticalCenter
                text: row.mechanismLabel
                fixedWidth: row.buttonWidth
                explanation: row.mechanismExplanation
            }
            UpdateProgressBar {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.busy
                width: 2 * row.buttonWidth + 10
                fraction: row.stateKind === "installing" ? row.fraction : undefined
                label: row.stateKind === "installing" ? row.stepLabel
                       : row.stateKind === "watching" ? qsTr("Wartet auf das Update …") : qsTr("App wird geöffnet …")
                detail: row.stateKind === "watching" ? row.stateText : ""
            }
            SecondaryButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.free
                size: "compact"
                fixedWidth: row.buttonWidth
                text: qsTr("Überspringen")
                onClicked: row.view.skip(row.id)
            }
            ProminentButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.stateKind === "failed" && row.canOverride
                size: "compact"
                tone: "danger"
                fixedWidth: row.buttonWidth
                text: qsTr("Trotzdem installieren")
                onClicked: row.view.askOverride(row.id)
            }
            ProminentButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.free && row.hasAction
                size: "compact"
                fixedWidth: row.buttonWidth
                text: row.mainTitle
                onClicked: row.view.start(row.id)
            }
            SecondaryButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.stateKind === "watching"
                size: "compact"
                fixedWidth: row.buttonWidth
                text: qsTr("Nicht beobachten")
                onClicked: row.view.stopWatching(row.id)
            }
            ProminentButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.stateKind === "failed"
                size: "compact"
                fixedWidth: row.buttonWidth
                text: qsTr("Erneut versuchen")
                onClicked: row.view.retry(row.id)
            }
        }
    }
}
