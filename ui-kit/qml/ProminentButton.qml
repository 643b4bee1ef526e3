import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The filled button for the main action of a place. tone: "accent" or
// "danger"; size: "regular" or "compact"; fixedWidth: the button's total
// width (negative: as wide as the label needs).
T.Button {
    id: control

    property string tone: "accent"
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
    readonly property bool danger: tone === "danger"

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
        color: "white"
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
            tone: control.danger ? Theme.danger : Theme.accent
            shown: control.hoverFill && !control.pressed
        }
        Squircle {
            anchors.fill: parent
            radius: control.metrics.radius
            // Pressed, the idle fill under the press shade: the high-contrast
            // hover fills are so much lighter that a shaded hover fill would
            // look idle.
            color: control.danger
                   ? (control.hoverFill && !control.pressed ? Theme.dangerSolidHover : Theme.dangerSolid)
                   : (control.hoverFill && !control.pressed ? Theme.accentSolidHover : Theme.accentSolid)
            text: control.paintsLabel && !control.pressed ? control.text : ""
            font: label.font
            textColor: label.color
            textPadding: control.leftPadding
        }
        // The press darkens the fill; unpressed, nothing is drawn.
        Squircle {
            anchors.fill: parent
            visible: control.pressed
            radius: control.metrics.radius
            color: Qt.rgba(0, 0, 0, 0.15)
        }
        Squircle {
            anchors.fill: parent
            inset: 2
            radius: control.metrics.ringRadius
            borderWidth: 1.5
            borderColor: Qt.rgba(1, 1, 1, 0.9)
            enabled: false
            visible: opacity > 0
            opacity: control.hoverFill && !control.pressed ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
        FocusRing {
            target: parent
            hasFocus: control.activeFocus
            controlRadius: control.metrics.radius
        }
    }
}
