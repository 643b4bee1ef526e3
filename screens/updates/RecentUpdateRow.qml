import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One recently updated application: versions, when and how, the countdown
// with "Erledigt", the "App ist aktuell" badge and the columns for the
// downloaded files, the previous version and opening the app. `columns` (a
// recentRowColumns of the whole list) decides what stands where; the row
// asks for the confirmations and actions through its signals.
Item {
    id: row

    property var columns

    signal dismiss()
    // Pressed "DMG löschen" / "Vorherige Version": the caller confirms first.
    signal trashRequested()
    signal restoreRequested()
    signal openApp()

    readonly property bool ready: columns !== undefined && columns !== null

    // As the update row: too little room beside the controls for the
    // versions, or for when and how on a line of their own, or for the name
    // (240 of it), and they take a line of their own below, flush right.
    readonly property real inlineRoom: width - 34 - 12 - 12 - trailing.implicitWidth
    readonly property bool stacked: inlineRoom < Math.max(versions.pairWidth, whenMetrics.advanceWidth,
                                                          Math.min(240, nameText.implicitWidth))
    readonly property real firstLine: Math.max(34, texts.implicitHeight)

    implicitWidth: 34 + 12 + 200 + 12 + trailing.implicitWidth
    implicitHeight: stacked ? firstLine + 8 + trailing.implicitHeight
                            : Math.max(34, texts.implicitHeight, trailing.implicitHeight)

    Accessible.role: Accessible.ListItem
    Accessible.name: ready ? columns.name : ""

    function handle(press) {
        switch (press) {
        case "trashDownloads": row.trashRequested(); break
        case "restore": row.restoreRequested(); break
        case "openApp": row.openApp(); break
        }
    }

    AppIcon {
        id: icon
        y: row.stacked ? (row.firstLine - height) / 2 : (row.height - height) / 2
        size: 34
        url: row.ready ? row.columns.url : ""
    }

    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 12
        width: row.stacked ? row.width - x : Math.max(0, trailing.x - 12 - x)
        y: row.stacked ? (row.firstLine - implicitHeight) / 2 : (row.height - implicitHeight) / 2
        spacing: 3

        KitText {
            id: nameText
            objectName: "rowName"
            width: parent.width
            Tooltip.text: truncated ? text : ""
            text: row.ready ? row.columns.name : ""
            textStyle: "body"
            bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
        // The versions, then when and how; where the line is too short,
        // when and how go onto the next one.
        Flow {
            id: versions
            width: parent.width
            spacing: 6
            readonly property real versionRoom: Math.max(24, (width - arrow.width - 3 * spacing) / 2)
            readonly property real pairWidth: fromVersion.implicitWidth + arrow.width + toVersion.implicitWidth + 2 * spacing
            Row {
                id: pairRow
                spacing: 6
                KitText {
                    id: fromVersion
                    objectName: "fromVersion"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, versions.versionRoom)
                    text: row.ready ? row.columns.fromVersion : ""
                    textStyle: "subheadline"
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                }
                SymbolIcon {
                    id: arrow
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.right"
                    size: 11
                    color: Theme.secondaryText
                    Accessible.ignored: false
                    Accessible.name: qsTr("auf")
                }
                KitText {
                    id: toVersion
                    objectName: "toVersion"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, versions.versionRoom)
                    text: row.ready ? row.columns.toVersion : ""
                    textStyle: "subheadline"
                    bold: true
                    color: Theme.successText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                }
            }
            KitText {
                id: dateAndMethod
                objectName: "dateAndMethod"
                width: Math.min(implicitWidth, versions.width)
                // Cut even on a line of its own: the whole text on the pointer.
                Tooltip.text: truncated ? text : ""
                // "· vor 30 Minuten · …" joins the versions; on a line of its
                // own it starts without the joining dot.
                readonly property string full: row.ready ? row.columns.dateAndMethod : ""
                readonly property bool besideVersions: pairRow.width + versions.spacing + Math.min(whenMetrics.advanceWidth, versions.width)
                                                       <= versions.width
                text: besideVersions ? full : full.replace(/^\u00b7\s*/, "")
                TextMetrics { id: whenMetrics; font: dateAndMethod.font; text: dateAndMethod.full }
                textStyle: "subheadline"
                color: Theme.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        y: row.stacked ? row.firstLine + 8 : (row.height - height) / 2
        spacing: 10

        RecentCountdown {
            anchors.verticalCenter: parent.verticalCenter
            expiresAt: row.ready ? row.columns.expiresAt : new Date(0)
            startsAt: row.ready ? row.columns.startsAt : new Date(0)
            launched: row.ready && row.columns.launched
            canDismiss: row.ready && row.columns.canDismiss
            onDismiss: row.dismiss()
        }
        Badge {
            objectName: "currentBadge"
            anchors.verticalCenter: parent.verticalCenter
            text: row.ready ? row.columns.badgeText : ""
            explanation: row.ready ? row.columns.badgeExplanation : ""
            foreground: Theme.successText
            background: Theme.successTint
            fixedWidth: UpdateGrid.buttonWidth
            paintsLabel: true
        }
        UpdateSlotView {
            objectName: "trashSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.trash : undefined
            appName: row.ready ? row.columns.name : ""
            onPressed: (press) => row.handle(press)
        }
        UpdateSlotView {
            objectName: "restoreSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.restore : undefined
            appName: row.ready ? row.columns.name : ""
            onPressed: (press) => row.handle(press)
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.ready && row.columns.showsUninstallSpace
            width: 34
            height: 1
            Accessible.ignored: true
        }
        UpdateSlotView {
            objectName: "openAppSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.openApp : undefined
            appName: row.ready ? row.columns.name : ""
            onPressed: (press) => row.handle(press)
        }
    }
}
