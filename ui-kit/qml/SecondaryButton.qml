import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The light outlined button for every action that is not the main one.
// size: "regular" or "compact"; fixedWidth: total width (negative: natural).
T.Button {
    id: control

    property string size: "regular"
    property real fixedWidth: -1
    // What the button acts on (an app, a job), for assistive technology:
    // a list of same-labelled buttons reads "Überspringen – Firefox".
    property string accessibleContext: ""
    // Off where a long list answers the pointer only in the row under it.
    property bool respondsToHover: true
    // The label painted with the button's face as one picture, for long
    // lists of rows; pressed, the label is drawn over the press as usual.
    property bool paintsLabel: false

    readonly property var metrics: KitEnvironment.buttonMetrics(size)
    readonly property bool hoverFill: hovered && enabled

    hoverEnabled: respondsToHover
    focusPolicy: Qt.StrongFocus
    leftPadding: metrics.padding
    rightPadding: metrics.padding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: fixedWidth >= 0 ? fixedWidth : label.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(metrics.minHeight, label.implicitHeight)
    opacity: enabled ? 1 : 0.45

    Accessible.name: accessibleContext.length > 0 ? qsTr("%1 – %2", "button label – what it acts on").arg(text).arg(accessibleContext) : text
    Accessible.ignored: !visible
    // A press by assistive technology does what a click does: Qt's own
    // press action reaches no clicked handler.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Text {
        id: label
        visible: !control.paintsLabel || control.pressed
        text: control.text
        font: Typography.sized(control.metrics.fontSize, true)
        color: Theme.accent
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {
        implicitHeight: control.metrics.minHeight

        ButtonGlow {
            control: parent
            controlRadius: control.metrics.radius
            tone: Theme.accent
            shown: control.hoverFill && !control.pressed
        }
        Squircle {
            anchors.fill: parent
            radius: control.metrics.radius
            color: control.pressed ? Theme.accentTint : Theme.raised
            borderWidth: 1
            borderColor: control.hoverFill ? Theme.accent : Theme.cardBorder
            Behavior on borderColor { ColorAnimation { duration: 250; easing.type: Easing.OutQuad } }
            text: control.paintsLabel && !control.pressed ? control.text : ""
            font: label.font
            textColor: label.color
            textPadding: control.leftPadding
        }
        FocusRing {
            target: parent
            hasFocus: control.activeFocus
            controlRadius: control.metrics.radius
        }
    }
}
