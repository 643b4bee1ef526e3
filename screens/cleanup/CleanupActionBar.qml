import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// The foot of the screen: how many findings are selected, how large they are
// and where they go, and the "Bereinigen" button. Empty space drags the window.
Rectangle {
    id: bar
    objectName: "actionBar"

    required property CleanupViewModel model

    color: Theme.raised
    implicitHeight: Math.max(texts.implicitHeight, button.implicitHeight) + 24

    WindowDragArea {}

    Column {
        id: texts
        anchors { left: parent.left; leftMargin: 24; right: button.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 2
        KitText {
            objectName: "selectionLine"
            width: parent.width
            text: bar.model.selectionLine
            textStyle: "body"
            bold: true
            elide: Text.ElideRight
        }
        KitText {
            objectName: "actionSubline"
            width: parent.width
            text: bar.model.actionSubline
            textStyle: "caption"
            color: Theme.secondaryText
            elide: Text.ElideRight
        }
    }

    ProminentButton {
        id: button
        objectName: "cleanButton"
        anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
        text: qsTr("Bereinigen")
        enabled: bar.model.canClean
        onClicked: bar.model.clean()
    }
}
