import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One recently updated application: the recent row over one row of the view
// model's list; its confirmations go to the screen's dialog.
CardRow {
    id: slot
    objectName: "recentRow"

    required property string id
    required property string appPath
    required property var columns
    property UpdatesViewModel view

    RecentUpdateRow {
        width: slot.width - 28
        columns: slot.columns
        onDismiss: slot.view.dismissRecent(slot.id)
        onTrashRequested: slot.view.askTrash(slot.id)
        onRestoreRequested: slot.view.askRestore(slot.id)
        onOpenApp: slot.view.openApp(slot.appPath)
    }
}
