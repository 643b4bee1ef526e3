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
    // The compact window is narrow: tighter sides, gaps and buttons.
    readonly property bool compact: KitEnvironment.compact
    readonly property real side: compact ? 20 : 24
    readonly property real gap: compact ? 12 : 18
    readonly property real buttonWidth: compact ? 140 : 150
    readonly property real blockGap: compact ? 12 : 16
    readonly property real available: width - 2 * side - 2 * gap - strip.width
    // Both outer columns share the room beside the strip; the right one
    // keeps what its controls need when the room is short.
    readonly property real rightNeed: 180 + blockGap + buttonWidth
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
        x: bar.side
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
        x: bar.side + bar.leftWidth + bar.gap
        anchors.verticalCenter: parent.verticalCenter
        model: bar.model
    }

    // Right column.
    Item {
        id: right
        x: bar.width - bar.side - width
        width: bar.rightWidth
        height: parent.height
        readonly property real block: Math.max(0, width - bar.blockGap - bar.buttonWidth)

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
                // Too long beside the button (the compact window, the
                // password note): its parts go on two lines, whole.
                readonly property string whole: bar.model.selectionLine
                text: Typography.width(whole, "caption", false) <= width ? whole : whole.replace(" · ", "\n")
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
            UpdateProgressBar {
                id: progress
                objectName: "passProgress"
                width: parent.width
                fraction: bar.model.progressFraction
                label: bar.model.progressLabel
                barHeight: 8
            }
        }

        Item {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: bar.buttonWidth
            height: runAllButton.implicitHeight
            Tooltip.text: qsTr("Die ausgewählten Aufgaben nacheinander ausführen")
            visible: !bar.running
            ProminentButton {
                id: runAllButton
                objectName: "runAllButton"
                fixedWidth: bar.buttonWidth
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
            fixedWidth: bar.buttonWidth
            text: qsTr("Anhalten")
            enabled: bar.model.stopEnabled
            Tooltip.text: qsTr("Nach der laufenden Aufgabe anhalten – sie selbst wird zu Ende geführt")
            onClicked: bar.model.stopPass()
        }
    }
}
