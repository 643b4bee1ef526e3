import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Maintenance

// The fixed bar under the job list: the profile picker, the job strip and
// the count, duration and "Alle ausführen"; during a pass the current job,
// the strip of the pass, the progress and "Anhalten". Its empty parts drag
// the window.
Rectangle {
    id: bar
    objectName: "runAllBar"

    property MaintenanceViewModel model
    readonly property bool running: model.isRunningAll
    readonly property bool motion: !KitEnvironment.reduceMotion
    readonly property real available: width - 48 - 2 * 18 - strip.width
    // Both outer columns share the room beside the strip; the right one
    // keeps what its controls need when the room is short.
    readonly property real rightNeed: 180 + 16 + 150
    readonly property real half: available / 2
    readonly property real rightWidth: half >= rightNeed && half >= picker.implicitWidth ? half
        : half >= rightNeed ? Math.max(rightNeed, available - picker.implicitWidth)
        : Math.min(rightNeed, Math.max(half, available - picker.implicitWidth))
    readonly property real leftWidth: Math.max(0, available - rightWidth)

    implicitHeight: 64
    height: 64
    color: Theme.raised

    WindowDragArea {}

    // Left column.
    Item {
        id: left
        x: 24
        width: bar.leftWidth
        height: parent.height

        PelkamSwitch {
            id: picker
            objectName: "profilePicker"
            anchors.verticalCenter: parent.verticalCenter
            options: bar.model.profiles
            selection: bar.model.profile
            onPicked: value => bar.model.setProfile(value)
            Tooltip.text: bar.model.profileExplanation
            Accessible.name: qsTr("Profil")
            opacity: bar.running ? 0 : 1
            visible: opacity > 0
            enabled: !bar.running
            Behavior on opacity { enabled: bar.motion; NumberAnimation { duration: 250 } }
        }
        Column {
            objectName: "passColumn"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 2
            opacity: bar.running ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { enabled: bar.motion; NumberAnimation { duration: 250 } }
            KitText {
                objectName: "passLine"
                width: parent.width
                text: bar.model.passLine
                bold: true
                elide: Text.ElideRight
            }
            KitText {
                objectName: "stopNote"
                width: parent.width
                text: bar.model.stopNote
                textStyle: "caption"
                color: Theme.secondaryText
                elide: Text.ElideRight
            }
        }
    }

    JobStrip {
        id: strip
        x: 24 + bar.leftWidth + 18
        anchors.verticalCenter: parent.verticalCenter
        model: bar.model
    }

    // Right column.
    Item {
        id: right
        x: bar.width - 24 - width
        width: bar.rightWidth
        height: parent.height
        readonly property real block: Math.max(0, width - 16 - 150)

        Column {
            objectName: "countColumn"
            anchors.verticalCenter: parent.verticalCenter
            width: right.block
            spacing: 2
            opacity: bar.running ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { enabled: bar.motion; NumberAnimation { duration: 250 } }
            KitText {
                objectName: "countLine"
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: bar.model.countLine
                bold: true
                elide: Text.ElideRight
            }
            KitText {
                objectName: "selectionLine"
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: bar.model.selectionLine
                textStyle: "caption"
                color: Theme.secondaryText
                elide: Text.ElideRight
            }
        }
        Item {
            objectName: "progressArea"
            anchors.verticalCenter: parent.verticalCenter
            width: right.block
            height: progress.implicitHeight
            opacity: bar.running ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { enabled: bar.motion; NumberAnimation { duration: 250 } }
            PassProgress {
                id: progress
                width: parent.width
                fraction: bar.model.progressFraction
                label: bar.model.progressLabel
            }
        }

        Item {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 150
            height: runAllButton.implicitHeight
            Tooltip.text: qsTr("Die ausgewählten Aufgaben nacheinander ausführen")
            visible: !bar.running
            ProminentButton {
                id: runAllButton
                objectName: "runAllButton"
                fixedWidth: 150
                text: qsTr("Alle ausführen")
                enabled: bar.model.runAllEnabled
                onClicked: bar.model.runAll()
            }
        }
        SecondaryButton {
            objectName: "stopButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.running
            fixedWidth: 150
            text: qsTr("Anhalten")
            enabled: bar.model.stopEnabled
            Tooltip.text: qsTr("Nach der laufenden Aufgabe anhalten – sie selbst wird zu Ende geführt")
            onClicked: bar.model.stopPass()
        }
    }
}
