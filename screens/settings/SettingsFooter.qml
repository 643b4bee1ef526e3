import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Settings

// The bar under every page: every change applies at once; "Schließen"
// pulses when the window takes the focus back from the main window.
Rectangle {
    id: footer
    signal closeRequested()

    implicitHeight: Math.max(note.implicitHeight, close.implicitHeight) + 24
    color: Theme.settingsBar

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.cardBorder
        Accessible.ignored: true
    }
    Text {
        id: note
        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
        text: qsTr("Alle Änderungen gelten sofort.")
        font: Typography.sized(13, false)
        color: Theme.secondaryText
        textFormat: Text.PlainText
    }
    ProminentButton {
        id: close
        objectName: "settingsClose"
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        text: qsTr("Schließen")
        Accessible.description: qsTr("Schließt das Einstellungsfenster")
        onClicked: footer.closeRequested()
    }

    SequentialAnimation {
        id: pulse
        loops: 3
        NumberAnimation { target: close; property: "scale"; to: 1.12; duration: 190; easing.type: Easing.OutBack }
        NumberAnimation { target: close; property: "scale"; to: 1; duration: 170; easing.type: Easing.OutQuad }
    }
    Connections {
        target: SettingsAttention
        function onPulseChanged() { pulse.restart() }
    }
}
