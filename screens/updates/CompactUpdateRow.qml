import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The one-line row of the other update lists: icon, name, the section's
// detail and a state line; on the right the mechanism, the status pill, the
// section's middle control, the uninstall shortcut and the section's own
// control, each in its button-wide column. While the app is watched or
// opened a bar covers some of them. `columns` (a compactRowColumns) decides
// what stands where; `middle` and `trailing` are the section's controls.
Item {
    id: row

    property var columns
    property Component middle: null
    property Component trailing: null
    // The pointer is over the row: only then do its buttons and tooltips
    // answer it, so that a scrolled frame asks no other row about it.
    property bool hot: true

    signal stopWatching()
    signal uninstallRequested()

    readonly property bool ready: columns !== undefined && columns !== null
    readonly property string mode: ready ? columns.mode : "columns"

    // Too little room beside the columns for the name (or 150 of it) and
    // the detail on one line (or 360 of a longer one): the columns take a
    // line of their own below, flush right, so they line up with the other
    // rows', and the detail is not squeezed onto two lines beside them.
    readonly property bool hasTexts: texts.implicitWidth > 0
    readonly property bool stacked: width - 22 - 10 - 8 - block.implicitWidth
                                    < Math.min(150, name.implicitWidth) + (hasTexts ? 10 + Math.max(200, Math.min(detail.implicitWidth, 360)) : 0)
    readonly property real firstLine: Math.max(22, name.implicitHeight, texts.implicitHeight)

    implicitWidth: 22 + 10 + 120 + 10 + 160 + 8 + block.implicitWidth
    implicitHeight: stacked ? firstLine + 8 + block.implicitHeight
                            : Math.max(22, name.implicitHeight, texts.implicitHeight, block.implicitHeight)

    Accessible.role: Accessible.ListItem
    Accessible.name: ready ? columns.name : ""

    AppIcon {
        id: icon
        y: row.stacked ? (row.firstLine - height) / 2 : (row.height - height) / 2
        size: 22
        url: row.ready ? row.columns.url : ""
    }

    KitText {
        id: name
        objectName: "rowName"
        readonly property real room: (row.stacked ? row.width : block.x - 8) - x
        anchors.left: icon.right
        anchors.leftMargin: 10
        y: row.stacked ? (row.firstLine - height) / 2 : (row.height - height) / 2
        width: Math.max(0, Math.min(implicitWidth, row.hasTexts ? room * 0.5 : room))
        Tooltip.text: truncated ? text : ""
        Tooltip.watchesPointer: row.hot
        text: row.ready ? row.columns.name : ""
        textStyle: "body"
        bold: true
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
    }

    Column {
        id: texts
        anchors.left: name.right
        anchors.leftMargin: 10
        width: Math.max(0, (row.stacked ? row.width : block.x - 8) - x)
        y: row.stacked ? (row.firstLine - height) / 2 : (row.height - height) / 2
        spacing: 2

        KitText {
            id: detail
            objectName: "rowDetail"
            width: parent.width
            Tooltip.text: truncated ? text : ""
            Tooltip.watchesPointer: row.hot
            visible: text !== ""
            text: row.ready ? row.columns.detail : ""
            textStyle: "caption"
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        UpdateStateLineView {
            width: parent.width
            hot: row.hot
            stateLine: row.ready ? row.columns.stateLine : null
        }
    }

    Row {
        id: block
        anchors.right: parent.right
        y: row.stacked ? row.firstLine + 8 : (row.height - height) / 2
        spacing: 10

        Badge {
            objectName: "mechanismBadge"
            anchors.verticalCenter: parent.verticalCenter
            text: row.ready ? row.columns.mechanismLabel : ""
            explanation: row.ready ? row.columns.mechanismExplanation : ""
            foreground: row.ready ? Theme[row.columns.mechanismTextColorName] : Theme.badgeText
            background: row.ready ? Theme[row.columns.mechanismFillColorName] : Theme.badgeFill
            fixedWidth: UpdateGrid.buttonWidth
            watchesPointer: row.hot
            paintsLabel: true
        }
        // Made only while it shows: an idle row is lighter to scroll.
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: row.mode !== "columns"
            visible: active
            sourceComponent: Component {
                UpdateProgressBar {
                    objectName: "rowBar"
                    width: row.ready ? row.columns.bar.width : 0
                    fraction: undefined
                    label: row.ready ? row.columns.bar.label : ""
                    detail: row.ready ? row.columns.bar.detail : ""
                    barHeight: 8
                }
            }
        }
        StatusPillView {
            objectName: "statusPill"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.mode === "columns"
            pill: row.ready ? row.columns.pill : UpdateVocabulary.pill("unknown")
            watchesPointer: row.hot
        }
        GridSlot {
            objectName: "middleSlot"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.ready && row.mode === "columns" && row.columns.middle === "control"
            Loader {
                active: parent.visible
                sourceComponent: row.middle
            }
        }
        EmptySlot {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.ready && row.mode === "columns" && row.columns.middle === "empty"
        }
        UninstallShortcut {
            anchors.verticalCenter: parent.verticalCenter
            hot: row.hot
            visible: row.ready && row.columns.showsShortcut && form !== "none"
            look: row.ready ? row.columns.shortcut : undefined
            onRequested: row.uninstallRequested()
        }
        GridSlot {
            objectName: "trailingSlot"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.ready && row.columns.trailing === "section"
            Loader {
                active: parent.visible
                sourceComponent: row.trailing
            }
        }
        GridSlot {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.ready && row.columns.trailing === "stopWatching"
            Loader {
                active: parent.visible
                sourceComponent: Component {
                    SecondaryButton {
                        objectName: "stopWatchingButton"
                        size: "compact"
                        fixedWidth: UpdateGrid.buttonWidth
                        text: qsTr("Nicht beobachten")
                        respondsToHover: row.hot
                        onClicked: row.stopWatching()
                    }
                }
            }
        }
    }
}
