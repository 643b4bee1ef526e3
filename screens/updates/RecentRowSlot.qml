import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One recently updated application: from which version to which and how,
// its time left with "Erledigt", and what can still be done in fixed
// columns. Bound to one row of the view model's list.
CardRow {
    id: row
    objectName: "recentRow"

    required property string id
    required property string appPath
    required property string name
    required property string fromVersion
    required property string toVersion
    required property string method
    required property var date
    required property var expiresAt
    required property bool hasPrevious
    required property string backupLabel
    required property var downloadNames
    required property bool isRestoring
    property UpdatesViewModel view
    property real buttonWidth: 132

    readonly property real minutesLeft: Math.max(1, Math.ceil((expiresAt - view.now) / 60000))

    Item {
        width: row.width - 28
        height: Math.max(texts.implicitHeight, controls.height)

        AppIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            url: row.appPath
            size: 34
        }
        Column {
            id: texts
            anchors { left: icon.right; leftMargin: 12; right: controls.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 3
            KitText { width: parent.width; text: row.name; bold: true; elide: Text.ElideRight }
            KitText {
                width: parent.width
                text: row.fromVersion + " → " + row.toVersion + " · " + Format.relativeDate(row.date) + " · " + row.method
                textStyle: "subheadline"
                color: Theme.secondaryText
                elide: Text.ElideRight
            }
        }
        Row {
            id: controls
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 10
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.minutesLeft < 60 ? qsTr("noch %1 Min.").arg(row.minutesLeft)
                                           : qsTr("noch %1 Std.").arg(Math.ceil(row.minutesLeft / 60))
                textStyle: "caption"
                color: Theme.secondaryText
            }
            SecondaryButton {
                anchors.verticalCenter: parent.verticalCenter
                size: "compact"
                text: qsTr("Erledigt")
                onClicked: row.view.dismissRecent(row.id)
            }
            SecondaryButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.downloadNames.length > 0
                size: "compact"
                fixedWidth: row.buttonWidth
                text: qsTr("DMG löschen")
                onClicked: row.view.askTrash(row.id)
            }
            SecondaryButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.hasPrevious
                enabled: !row.isRestoring
                size: "compact"
                fixedWidth: row.buttonWidth
                text: row.isRestoring ? qsTr("Wird zurückgelegt …") : qsTr("Vorherige Version")
                onClicked: row.view.askRestore(row.id)
            }
            SecondaryButton {
                anchors.verticalCenter: parent.verticalCenter
                size: "compact"
                fixedWidth: row.buttonWidth
                text: qsTr("App öffnen")
                onClicked: row.view.openApp(row.appPath)
            }
        }
    }
}
