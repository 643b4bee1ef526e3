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
    // The pointer is over the row: only then do its buttons and tooltips
    // answer it, so that a scrolled frame asks no other row about it.
    property bool hot: true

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

    // Too little room beside the controls for both versions whole, or for
    // the name (240 of it): the controls take a line of their own below,
    // still flush right, so their columns line up with the other rows'.
    readonly property real inlineRoom: width - 34 - 12 - 12 - trailing.implicitWidth
    readonly property bool stacked: inlineRoom < Math.max(versions.pairWidth, Math.min(240, nameText.implicitWidth))
    readonly property real firstLine: Math.max(34, texts.implicitHeight)

    implicitWidth: 34 + 12 + 200 + 12 + trailing.implicitWidth
    implicitHeight: stacked ? firstLine + 8 + trailing.implicitHeight
                            : Math.max(34, texts.implicitHeight, trailing.implicitHeight)

    Accessible.role: Accessible.ListItem
    Accessible.name: ready ? columns.name : ""
    Accessible.description: ready && !versions.badgeFits && !nameBadge.visible ? columns.badgeText : ""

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

        // The name, and the badge at its end where the versions leave it
        // no room and the name keeps 150 to be read; with room for neither
        // the section's title says it (and the row's description): every
        // row keeps its two lines.
        Item {
            width: parent.width
            height: nameText.height
            KitText {
                id: nameText
                objectName: "rowName"
                width: parent.width - (nameBadge.visible ? nameBadge.width : 0)
                Tooltip.text: truncated ? text : ""
                Tooltip.watchesPointer: row.hot
                text: row.ready ? row.columns.name : ""
                textStyle: "body"
                bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
            Item {
                id: nameBadge
                visible: !versions.badgeFits
                         && parent.width - width >= Math.min(nameText.implicitWidth, 150)
                anchors { right: parent.right; verticalCenter: nameText.verticalCenter }
                width: 8 + availableByName.implicitWidth
                height: availableByName.implicitHeight
                Badge {
                    id: availableByName
                    x: 8
                    text: available.text
                    explanation: available.explanation
                    foreground: Theme.accent
                    background: Theme.accentTint
                    watchesPointer: row.hot
                    paintsLabel: true
                }
            }
        }

        // The versions, and the badge beside them where it fits.
        Row {
            id: versions
            width: parent.width
            spacing: 3
            readonly property real pairWidth: installedVersion.implicitWidth + arrow.width + latestVersion.implicitWidth
                                              + 2 * pair.spacing
            readonly property bool badgeFits: pairWidth + spacing + 4 + available.implicitWidth <= width
            Row {
                id: pair
                spacing: 6
                height: Math.max(implicitHeight, available.implicitHeight)
                // Both versions share the room; one that needs less leaves the
                // rest to the other, so "4.32.0 → 4.33.0" is not cut beside space.
                readonly property real versionRoom: Math.max(48, versions.width - arrow.width - 2 * spacing)
                function share(own, other) { return Math.min(own, Math.max(versionRoom / 2, versionRoom - other)) }

                KitText {
                    id: installedVersion
                    objectName: "installedVersion"
                    anchors.verticalCenter: parent.verticalCenter
                    width: pair.share(implicitWidth, latestVersion.implicitWidth)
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
                    width: pair.share(implicitWidth, installedVersion.implicitWidth)
                    text: row.ready ? row.columns.latestVersion : ""
                    textStyle: "subheadline"
                    bold: true
                    color: Theme.accent
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                }
            }
            // The badge keeps 4 more points from the version.
            Item {
                id: badge
                visible: versions.badgeFits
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
                    watchesPointer: row.hot
                    paintsLabel: true
                }
            }
        }

        UpdateStateLineView {
            width: parent.width
            hot: row.hot
            stateLine: row.ready ? row.columns.stateLine : null
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        y: row.stacked ? row.firstLine + 8 : (row.height - height) / 2
        spacing: 10

        Badge {
            objectName: "mechanismBadge"
            anchors.verticalCenter: parent.verticalCenter
            text: row.ready ? row.columns.mechanismLabel : ""
            explanation: row.ready ? row.columns.mechanismExplanation : ""
            foreground: Theme.badgeText
            background: Theme.badgeFill
            fixedWidth: UpdateGrid.buttonWidth
            watchesPointer: row.hot
            paintsLabel: true
        }
        // Made only while it shows: an idle row is lighter to scroll.
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: row.ready && row.columns.bar.shown
            visible: active
            sourceComponent: Component {
                UpdateProgressBar {
                    objectName: "rowBar"
                    width: row.ready ? row.columns.bar.width : 0
                    fraction: row.ready ? row.columns.bar.fraction : undefined
                    label: row.ready ? row.columns.bar.label : ""
                    detail: row.ready ? row.columns.bar.detail : ""
                    barHeight: 8
                }
            }
        }
        UpdateSlotView {
            objectName: "firstSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.first : undefined
            appName: row.ready ? row.columns.name : ""
            hot: row.hot
            onPressed: (press, address) => row.handle(press, address)
        }
        UpdateSlotView {
            objectName: "secondSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.second : undefined
            appName: row.ready ? row.columns.name : ""
            hot: row.hot
            onPressed: (press, address) => row.handle(press, address)
        }
        UninstallShortcut {
            anchors.verticalCenter: parent.verticalCenter
            hot: row.hot
            visible: row.ready && row.columns.showsShortcut && form !== "none"
            look: row.ready ? row.columns.shortcut : undefined
            onRequested: row.uninstallRequested()
        }
        UpdateSlotView {
            objectName: "mainSlot"
            anchors.verticalCenter: parent.verticalCenter
            slot: row.ready ? row.columns.main : undefined
            appName: row.ready ? row.columns.name : ""
            hot: row.hot
            onPressed: (press, address) => row.handle(press, address)
        }
    }
}
