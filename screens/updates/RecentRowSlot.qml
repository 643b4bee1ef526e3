import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One recently updated application: the recent row over one row of the view
// model's list; its confirmations go to the screen's dialog.
CardRow {
    id: slot
    objectName: "recentRow"

    property string rowId
    property string appPath
    property var columns
    property UpdatesViewModel view

    RecentUpdateRow {
        width: slot.width - 28
        columns: slot.columns
        onDismiss: slot.view.dismissRecent(slot.rowId)
        onTrashRequested: slot.view.askTrash(slot.rowId)
        onRestoreRequested: slot.view.askRestore(slot.rowId)
        onOpenApp: slot.view.openApp(slot.appPath)
    }
}
