import QtQuick
import QtQuick.Window
import Qt.labs.folderlistmodel
import Quorvel.Kit
import Quorvel.Screens

// The project tool's folder chooser where the desktop offers none of its
// own: a window of the app in its own look and words. The message stands at
// the top, the folders of the current folder below it (a click chooses, a
// double click or Return goes in), "Abbrechen" and the accept label at the
// bottom. It closes with the choice in chosenFolder, or with none.
Window {
    id: window
    objectName: "projectFolderWindow"
    flags: Qt.Dialog
    title: qsTr("Projektordner wählen")
    color: Theme.paper
    width: 640
    height: 520
    minimumWidth: 480
    minimumHeight: 380

    required property string acceptLabel
    required property string message
    required property url startFolder
    // Set just before the window closes after a choice.
    property url chosenFolder
    // Shown picked when the start folder's list is read (the last project).
    property url pickedFolder
    // Shown as "~", the folders in it as "~/…".
    property url homeFolder

    Item {
        id: dialog
        objectName: "projectFolderDialog"
        anchors.fill: parent
        focus: true

        property url currentFolder: window.startFolder
        // The folder the accept button takes: the one chosen in the list,
        // else the one shown.
        property url selectedFolder: list.currentIndex >= 0 && list.currentIndex < folders.count
                                     ? folders.get(list.currentIndex, "fileUrl") : currentFolder

        function accept() {
            window.chosenFolder = dialog.selectedFolder
            window.close()
        }
        function reject() { window.close() }
        // The folder above: the address up to its last "/", the root last.
        function parentOf(url) {
            const s = url.toString().replace(/\/+$/, "")
            const i = s.lastIndexOf("/")
            return i > "file://".length ? s.substring(0, i) : "file:///"
        }
        // Nothing is chosen in a folder just entered: the accept button takes
        // the folder shown until a row is picked.
        function enter(url) {
            dialog.currentFolder = url
            list.currentIndex = -1
        }
        // The folder as the user knows it: the home as "~".
        function shown(url) {
            const path = decodeURIComponent(url.toString().replace(/^file:\/\//, "")).replace(/(.)\/+$/, "$1")
            const home = decodeURIComponent(window.homeFolder.toString().replace(/^file:\/\//, "")).replace(/\/+$/, "")
            if (home.length > 0 && path === home)
                return "~"
            if (home.length > 0 && path.startsWith(home + "/"))
                return "~" + path.substring(home.length)
            return path
        }

        Keys.onEscapePressed: reject()
        Keys.onReturnPressed: list.currentIndex >= 0 ? enter(dialog.selectedFolder) : accept()
        Keys.onUpPressed: list.decrementCurrentIndex()
        Keys.onDownPressed: list.incrementCurrentIndex()

        FolderListModel {
            id: folders
            folder: dialog.currentFolder
            showFiles: false
            showDirsFirst: true
            showHidden: false
            showDotAndDotDot: false
            sortCaseSensitive: false
            onStatusChanged: {
                if (status !== FolderListModel.Ready || list.currentIndex >= 0
                        || dialog.currentFolder.toString() !== window.startFolder.toString()
                        || window.pickedFolder.toString() === "")
                    return
                for (let i = 0; i < count; ++i) {
                    if (get(i, "fileUrl").toString() === window.pickedFolder.toString()) {
                        list.currentIndex = i
                        return
                    }
                }
            }
        }

        Column {
            id: head
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
            spacing: 10
            KitText {
                objectName: "folderMessage"
                width: parent.width
                text: window.message
                textStyle: "subheadline"
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            Item {
                width: parent.width
                height: upButton.height
                SecondaryButton {
                    id: upButton
                    objectName: "upButton"
                    size: "compact"
                    text: qsTr("Übergeordneter Ordner")
                    enabled: dialog.currentFolder.toString() !== "file:///"
                    onClicked: dialog.enter(dialog.parentOf(dialog.currentFolder))
                }
                KitText {
                    objectName: "currentFolder"
                    anchors { left: upButton.right; leftMargin: 12; right: parent.right
                              verticalCenter: parent.verticalCenter }
                    text: DisplayText.oneLine(dialog.shown(dialog.currentFolder))
                    textStyle: "caption"
                    color: Theme.ink
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
        }

        Rectangle {
            id: frame
            anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: buttons.top
                      leftMargin: 16; rightMargin: 16; topMargin: 10; bottomMargin: 12 }
            radius: 10
            color: Theme.raised
            border.color: Theme.cardBorder
            border.width: 1
            clip: true

            ListView {
                id: list
                objectName: "folderList"
                anchors.fill: parent
                anchors.margins: 4
                model: folders
                currentIndex: -1
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string fileName
                    required property url fileUrl
                    objectName: "folderRow"
                    width: ListView.view.width
                    height: 30
                    radius: 7
                    color: ListView.isCurrentItem ? Theme.selectionFill : "transparent"
                    SymbolIcon {
                        id: icon
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "folder"
                        size: 14
                        color: Theme.secondaryText
                    }
                    KitText {
                        objectName: "folderName"
                        anchors { left: icon.right; leftMargin: 8; right: parent.right; rightMargin: 10
                                  verticalCenter: parent.verticalCenter }
                        text: DisplayText.oneLine(row.fileName)
                        textStyle: "body"
                        color: Theme.ink
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: list.currentIndex = row.index
                        onDoubleClicked: dialog.enter(row.fileUrl)
                    }
                }
            }
            KitText {
                objectName: "noFolders"
                anchors.centerIn: parent
                visible: folders.status === FolderListModel.Ready && folders.count === 0
                text: qsTr("Hier liegen keine Ordner.")
                textStyle: "caption"
                color: Theme.secondaryText
            }
        }

        Row {
            id: buttons
            anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
            spacing: 10
            SecondaryButton {
                objectName: "cancelButton"
                text: qsTr("Abbrechen")
                onClicked: dialog.reject()
            }
            ProminentButton {
                objectName: "acceptButton"
                text: window.acceptLabel
                onClicked: dialog.accept()
            }
        }
    }

    Component.onCompleted: dialog.forceActiveFocus()
}
