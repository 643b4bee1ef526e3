import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Settings

// The bar under every page: every change applies at once (or says why it
// is not saved); "Schließen"
// pulses when the window takes the focus back from the main window: three
// quick beats that grow it and light two glows around it, or with the app's
// "reduce motion" one slow glow without growing.
Rectangle {
    id: footer
    signal closeRequested()

    // A beat of the pulse is on.
    property bool pulsing: false
    // The pulse that runs was started with reduce motion on.
    property bool calm: false
    readonly property bool pulseRunning: beats.running || calmBeat.running

    implicitHeight: Math.max(note.implicitHeight, close.implicitHeight) + 24
    color: Theme.settingsBar

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.cardBorder
        Accessible.ignored: true
    }
    // Every change applies at once, or, while the settings cannot be saved,
    // until the end of the run and why.
    Text {
        id: note
        objectName: "settingsFooterNote"
        anchors { left: parent.left; leftMargin: 20; right: closeBox.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        text: SettingsStorage.footerNote
        font: Typography.sized(13, false)
        color: SettingsStorage.saves ? Theme.secondaryText : Theme.danger
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    // The button with its glows; they grow with it.
    Item {
        id: closeBox
        objectName: "settingsCloseBox"
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        width: close.implicitWidth
        height: close.implicitHeight
        scale: footer.pulsing && !footer.calm ? 1.12 : 1
        Behavior on scale {
            NumberAnimation {
                duration: footer.pulsing ? 180 : 200
                easing.type: footer.pulsing ? Easing.OutBack : Easing.OutQuad
            }
        }
        Repeater {
            model: [{ strength: 0.9, reach: 18 }, { strength: 0.5, reach: 34 }]
            Squircle {
                required property var modelData
                objectName: "settingsCloseGlow"
                readonly property real room: modelData.reach * 2
                anchors.fill: parent
                anchors.margins: -room
                inset: room
                radius: close.metrics.radius
                color: "transparent"
                glowColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, modelData.strength)
                glowRadius: modelData.reach
                enabled: false
                visible: opacity > 0
                opacity: footer.pulsing ? 1 : 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: footer.calm ? (footer.pulsing ? 300 : 400) : (footer.pulsing ? 180 : 200)
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }
        ProminentButton {
            id: close
            objectName: "settingsClose"
            anchors.fill: parent
            text: qsTr("Schließen")
            Accessible.description: qsTr("Schließt das Einstellungsfenster")
            onClicked: footer.closeRequested()
        }
    }

    // Three beats: on 0.19 s, off 0.17 s.
    SequentialAnimation {
        id: beats
        loops: 3
        PropertyAction { target: footer; property: "pulsing"; value: true }
        PauseAnimation { duration: 190 }
        PropertyAction { target: footer; property: "pulsing"; value: false }
        PauseAnimation { duration: 170 }
    }
    // One slow glow: on 0.5 s, off 0.4 s.
    SequentialAnimation {
        id: calmBeat
        PropertyAction { target: footer; property: "pulsing"; value: true }
        PauseAnimation { duration: 500 }
        PropertyAction { target: footer; property: "pulsing"; value: false }
        PauseAnimation { duration: 400 }
    }
    // Reduce motion is read once, when the pulse starts.
    function startPulse() {
        beats.stop()
        calmBeat.stop()
        calm = KitEnvironment.reduceMotion
        if (calm)
            calmBeat.start()
        else
            beats.start()
    }
    Connections {
        target: SettingsAttention
        function onPulseChanged() { footer.startPulse() }
    }
}
