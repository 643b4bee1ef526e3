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

    required property string id
    required property var columns
    required property string section
    required property string tooltip
    required property string middleKind
    required property string middleTitle
    required property string middleTooltip
    required property string trailingKind
    required property string trailingTitle
    required property string trailingTooltip
    required property bool trailingProminent
    property UpdatesViewModel view

    Tooltip.text: tooltip

    CompactUpdateRow {
        width: slot.width - 28
        columns: slot.columns
        middle: slot.middleKind.length > 0 ? middleButton : null
        trailing: slot.trailingKind.length === 0 ? emptyTrailing
                  : slot.trailingProminent ? prominentTrailing : secondaryTrailing
        onStopWatching: slot.view.stopWatching(slot.id)
        onUninstallRequested: slot.view.requestUninstall(slot.id)
    }

    Component {
        id: middleButton
        SecondaryButton {
            size: "compact"
            fixedWidth: UpdateGrid.buttonWidth
            accessibleContext: slot.columns ? slot.columns.name : ""
            text: slot.middleTitle
            Tooltip.text: slot.middleTooltip
            onClicked: slot.middleKind === "directDownload" ? slot.view.openDirectDownload(slot.id)
                                                             : slot.view.openDownloadPage(slot.id)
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
            onClicked: slot.view.trailingAction(slot.section, slot.id)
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
            onClicked: slot.view.trailingAction(slot.section, slot.id)
        }
    }
    Component {
        id: emptyTrailing
        EmptySlot {}
    }
}
