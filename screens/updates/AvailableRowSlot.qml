import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One available update in its card: the update row over one row of the view
// model's list, its presses handed to the view model by the row's id.
CardRow {
    id: slot
    objectName: "availableRow"

    property string rowId
    property var columns
    property UpdatesViewModel view
    // The pointer is over the row (see UpdateRow.hot).
    property bool hot: true

    UpdateRow {
        width: slot.width - 28
        columns: slot.columns
        hot: slot.hot
        onAction: slot.view.start(slot.rowId)
        onSkip: slot.view.skip(slot.rowId)
        onDismiss: slot.view.resetState(slot.rowId)
        onStopWatching: slot.view.stopWatching(slot.rowId)
        onUpdateInApp: slot.view.updateInApp(slot.rowId)
        onOverride: slot.view.askOverride(slot.rowId)
        onOpenAddress: address => slot.view.openAddress(address)
        onUninstallRequested: slot.view.requestUninstall(slot.rowId)
    }
}
