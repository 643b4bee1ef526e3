import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The full row of one available update: icon, name, the installed and the
// newest version with the "Update verfügbar" badge and a state line; on the
// right the mechanism badge and the controls of the row state in
// button-wide columns. `columns` (an updateRowColumns) decides everything;
// the row only raises what its buttons ask for.
Item {
    id: row

    property var columns

    signal action()
    signal skip()
    signal dismiss()
    signal stopWatching()
    signal updateInApp()
    signal override()
    // A web page to open (release notes or the vendor's page).
    signal openAddress(string address)
    signal uninstallRequested()

    readonly property bool ready: columns !== undefined && columns !== null

    implicitWidth: 34 + 12 + 200 + 12 + trailing.implicitWidth
    implicitHeight: Math.max(34, texts.implicitHeight, trailing.implicitHeight)

    Accessible.role: Accessible.ListItem
    Accessible.name: ready ? columns.name : ""

    function handle(press, address) {
        switch (press) {
        case "action": row.action(); break
        case "skip": row.skip(); break
        case "stopWatching": row.stopWatching(); break
        case "updateInApp": row.updateInApp(); break
        case "override": row.override(); break
        case "openAddress": row.openAddress(address); break
        // The caller's dismiss puts the row back to idle before the action starts again.
        case "retry": row.dismiss(); row.action(); break
        }
    }

    AppIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        size: 34
        url: row.ready ? row.columns.url : ""
    }

    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        KitText {
            objectName: "rowName"
            width: parent.width
            text: row.ready ? row.columns.name : ""
            textStyle: "body"
            bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }

        Row {
            id: versions
            width: parent.width
            spacing: 6
            // Both versions share the room; one that needs less leaves the
            // rest to the other, so "4.32.0 → 4.33.0" is not cut beside space.
            readonly property real versionRoom: Math.max(48, width - arrow.width - badge.width - 4 - 3 * spacing)
            function share(own, other) { return Math.min(own, Math.max(versionRoom / 2, versionRoom - other)) }

            KitText {
                id: installedVersion
                objectName: "installedVersion"
                anchors.verticalCenter: parent.verticalCenter
                width: versions.share(implicitWidth, latestVersion.implicitWidth)
                text: row.ready ? row.columns.installedVersion : ""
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
                id: latestVersion
                objectName: "latestVersion"
                anchors.verticalCenter: parent.verticalCenter
                width: versions.share(implicitWidth, installedVersion.implicitWidth)
                text: row.ready ? row.columns.latestVersion : ""
                textStyle: "subheadline"
                bold: true
                color: Theme.accent
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
            // The badge keeps 4 more points from the version.
            Item {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                width: 4 + available.implicitWidth
                height: available.implicitHeight
                Badge {
                    id: available
                    x: 4
                    text: row.ready ? row.columns.badgeText : ""
                    explanation: row.ready ? row.columns.badgeExplanation : ""
                    foreground: Theme.accent
                    background: Theme.accentTint
                }
            }
        }

        UpdateStateLineView {
            width: parent.width
            stateLine: row.ready ? row.columns.stateLine : null
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Badge {
            objectName: "mechanismBadge"
            anchors.verticalCenter: parent.verticalCenter
            text: row.ready ? row.columns.mechanismLabel : ""
            explanation: row.ready ? row.columns.mechanismExplanation : ""
            foreground: Theme.badgeText
            background: Theme.badgeFill
            fixedWidth: UpdateGrid.buttonWidth
        }
        UpdateProgressBar {
            objectName: "rowBar"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.ready && row.columns.bar.shown
            width: row.ready ? row.columns.bar.width : 0
            fraction: row.ready ? row.columns.bar.fraction : undefined
            label: row.ready ? row.columns.bar.label : ""
            detail: row.ready ? row.columns.bar.detail : ""
            barHeight: 8
        }
        UpdateSlotView {
            objectName: "firstSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.first : undefined
            onPressed: (press, address) => row.handle(press, address)
        }
        UpdateSlotView {
            objectName: "secondSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.second : undefined
            onPressed: (press, address) => row.handle(press, address)
        }
        UninstallShortcut {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.ready && row.columns.showsShortcut && form !== "none"
            look: row.ready ? row.columns.shortcut : undefined
            onRequested: row.uninstallRequested()
        }
        UpdateSlotView {
            objectName: "mainSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.main : undefined
            onPressed: (press, address) => row.handle(press, address)
        }
    }
}
