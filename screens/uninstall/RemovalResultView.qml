import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens.Uninstall

// What a removal did: the cancel note, the summary with the log and Trash
// buttons, the note on undoing and the entries that stayed.
ColumnLayout {
    id: view
    required property AppDetailViewModel model
    spacing: 16

    HintBox {
        Layout.fillWidth: true
        visible: view.model.showsCancelNote
        text: qsTr("Ohne Admin-Passwort konnten einige Einträge nicht entfernt werden. Alles andere ist erledigt.")
    }
    HintBox {
        objectName: "successBox"
        Layout.fillWidth: true
        visible: view.model.successText.length > 0
        tone: "success"
        text: view.model.successText
        Row {
            spacing: 10
            SecondaryButton { size: "compact"; text: qsTr("Protokoll anzeigen"); onClicked: view.model.showLog() }
            SecondaryButton {
                size: "compact"
                visible: view.model.showsTrashButton
                text: qsTr("Papierkorb öffnen")
                onClicked: view.model.openTrash()
            }
        }
    }
    HintBox {
        Layout.fillWidth: true
        visible: view.model.showsUndoNote
        text: qsTr("Hinweis zu „Rückgängig machen“: Installationsbelege bleiben ausgetragen (das Programm funktioniert trotzdem), Hintergrunddienste starten erst nach dem nächsten Neustart wieder.")
    }
    FailureList {
        Layout.fillWidth: true
        visible: view.model.failures.length > 0
        title: qsTr("Nicht entfernt")
        entries: view.model.failures
    }
}
