import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One application of the skipped card or a collapsible group: the compact
// row with the section's middle download button and trailing control, as
// the view model's row says.
CardRow {
    id: slot
    objectName: "compactRow"

    property string rowId
    property var columns
    property string section
    property string tooltip
    property string middleKind
    property string middleTitle
    property string middleTooltip
    property string trailingKind
    property string trailingTitle
    property string trailingTooltip
    property bool trailingProminent
    property UpdatesViewModel view
    // The pointer is over the row (see CompactUpdateRow.hot).
    property bool hot: true

    Tooltip.text: tooltip
    Tooltip.watchesPointer: hot

    CompactUpdateRow {
        width: slot.width - 28
        columns: slot.columns
        hot: slot.hot
        middle: slot.middleKind.length > 0 ? middleButton : null
        trailing: slot.trailingKind.length === 0 ? emptyTrailing
                  : slot.trailingProminent ? prominentTrailing : secondaryTrailing
        onStopWatching: slot.view.stopWatching(slot.rowId)
        onUninstallRequested: slot.view.requestUninstall(slot.rowId)
    }

    Component {
        id: middleButton
        SecondaryButton {
            size: "compact"
            fixedWidth: UpdateGrid.buttonWidth
            accessibleContext: slot.columns ? slot.columns.name : ""
            text: slot.middleTitle
            Tooltip.text: slot.middleTooltip
            respondsToHover: slot.hot
            Tooltip.watchesPointer: slot.hot
            onClicked: slot.middleKind === "directDownload" ? slot.view.openDirectDownload(slot.rowId)
                                                             : slot.view.openDownloadPage(slot.rowId)
        }
    }
    Component {
        id: prominentTrailing
        ProminentButton {
            size: "compact"
            fixedWidth: UpdateGrid.buttonWidth
            accessibleContext: slot.columns ? slot.columns.name : ""
            text: slot.trailingTitle
            Tooltip.text: slot.trailingTooltip
            respondsToHover: slot.hot
            Tooltip.watchesPointer: slot.hot
            onClicked: slot.view.trailingAction(slot.section, slot.rowId)
        }
    }
    Component {
        id: secondaryTrailing
        SecondaryButton {
            size: "compact"
            fixedWidth: UpdateGrid.buttonWidth
            accessibleContext: slot.columns ? slot.columns.name : ""
            text: slot.trailingTitle
            Tooltip.text: slot.trailingTooltip
            respondsToHover: slot.hot
            Tooltip.watchesPointer: slot.hot
            onClicked: slot.view.trailingAction(slot.section, slot.rowId)
        }
    }
    Component {
        id: emptyTrailing
        EmptySlot {}
    }
}
