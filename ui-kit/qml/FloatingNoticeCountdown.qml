import QtQuick
import Quorvel.Kit

// A countdown number that rolls when it changes: counting down, the new
// number drops in from above while the old one falls away below. A number
// that appears (after none) shows at once. Hidden while `number` is null.
Item {
    id: root

    property var number: null
    property color color: Theme.accent

    readonly property bool hasNumber: number !== null && number !== undefined
    property int shownValue: hasNumber ? number : 0
    property int lastValue: shownValue
    property real progress: 1
    property bool hadNumber: hasNumber

    visible: hasNumber
    implicitWidth: Math.max(current.implicitWidth, previous.implicitWidth)
    implicitHeight: current.implicitHeight
    clip: true

    onNumberChanged: {
        // Read here: the bindings on `number` may not have run yet.
        if (number === null || number === undefined) {
            hadNumber = false
            return
        }
        if (hadNumber && number !== shownValue) {
            lastValue = shownValue
            shownValue = number
            roll.restart()
        } else {
            roll.stop()
            shownValue = number
            lastValue = number
            progress = 1
        }
        hadNumber = true
    }

    NumberAnimation {
        id: roll
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 350
        easing.type: Easing.OutCubic
    }

    readonly property real travel: current.implicitHeight * 0.6
    readonly property bool down: shownValue <= lastValue

    Text {
        id: previous
        anchors.horizontalCenter: parent.horizontalCenter
        y: (root.down ? 1 : -1) * root.progress * root.travel
        opacity: 1 - root.progress
        visible: root.progress < 1
        text: String(root.lastValue)
        font: Typography.font("title", true)
        color: root.color
        textFormat: Text.PlainText
    }
    Text {
        id: current
        anchors.horizontalCenter: parent.horizontalCenter
        y: (root.down ? -1 : 1) * (1 - root.progress) * root.travel
        opacity: root.progress
        text: String(root.shownValue)
        font: Typography.font("title", true)
        color: root.color
        textFormat: Text.PlainText
    }
}
