import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One available update in its card: the update row over one row of the view
// model's list, its presses handed to the view model by the row's id.
CardRow {
    id: slot
    objectName: "availableRow"

    required property string id
    required property var columns
    property UpdatesViewModel view

    UpdateRow {
        width: slot.width - 28
        columns: slot.columns
        onAction: slot.view.start(slot.id)
        onSkip: slot.view.skip(slot.id)
        onDismiss: slot.view.resetState(slot.id)
        onStopWatching: slot.view.stopWatching(slot.id)
        onUpdateInApp: slot.view.updateInApp(slot.id)
        onOverride: slot.view.askOverride(slot.id)
        onOpenAddress: address => slot.view.openAddress(address)
        onUninstallRequested: slot.view.requestUninstall(slot.id)
    }
}
