import QtQuick
import QtQuick.Dialogs
import QtQuick.Window
import Quorvel.Kit

// The project tool's folder chooser where the desktop offers none of its
// own: a window that holds Qt Quick's folder dialog. It closes with the
// choice in chosenFolder, or with none when the dialog was cancelled.
Window {
    id: window
    objectName: "projectFolderWindow"
    flags: Qt.Dialog
    title: qsTr("Projektordner wählen")
    color: Theme.paper
    width: 720
    height: 560
    minimumWidth: 560
    minimumHeight: 440

    required property string acceptLabel
    required property string message
    required property url startFolder
    // Set just before the window closes after a choice.
    property url chosenFolder

    KitText {
        id: hint
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        text: window.message
        textStyle: "subheadline"
        color: Theme.secondaryText
        wrapMode: Text.Wrap
    }

    FolderDialog {
        id: dialog
        objectName: "projectFolderDialog"
        title: window.title
        acceptLabel: window.acceptLabel
        currentFolder: window.startFolder
        onAccepted: {
            window.chosenFolder = dialog.selectedFolder
            window.close()
        }
        onRejected: window.close()
    }

    Component.onCompleted: dialog.open()
}
