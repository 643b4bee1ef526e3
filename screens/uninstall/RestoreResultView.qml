import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens.Uninstall

// What putting back did: how many came back, the cancel note and what
// stayed in the Trash.
ColumnLayout {
    id: view
    required property AppDetailViewModel model
    spacing: 16

    HintBox {
        Layout.fillWidth: true
        visible: view.model.restoreSuccessText.length > 0
        tone: "success"
        text: view.model.restoreSuccessText
    }
    HintBox {
        Layout.fillWidth: true
        visible: view.model.restoreCancelled
        text: qsTr("Ohne Admin-Passwort konnten einige Einträge nicht zurückgelegt werden. Sie liegen weiter im Papierkorb.")
    }
    FailureList {
        Layout.fillWidth: true
        visible: view.model.restoreFailures.length > 0
        title: qsTr("Nicht zurückgelegt")
        entries: view.model.restoreFailures
    }
}
