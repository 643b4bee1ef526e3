import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The kit's checkbox: ticked, unticked or mixed (tristate), with its text.
T.CheckBox {
    id: box

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    spacing: 7
    padding: 0
    implicitWidth: implicitIndicatorWidth + (text.length > 0 ? spacing + label.implicitWidth : 0)
    implicitHeight: Math.max(implicitIndicatorHeight, label.implicitHeight)
    opacity: enabled ? 1 : 0.45

    // Quick successive clicks each toggle, as on the Mac.
    onDoubleClicked: { toggle(); toggled() }

    // A press or toggle by assistive technology does what a click does; Qt's
    // own only flips `checked`, unseen by the toggled and clicked handlers.
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.ignored: !visible
    Accessible.onPressAction: box.clickByAssistant()
    Accessible.onToggleAction: box.clickByAssistant()
    // As a click: the owner's nextCheckState decides (a box whose model
    // keeps the tick returns the state it has), else the tick flips.
    function clickByAssistant() {
        if (!enabled)
            return
        const was = checked
        if (typeof nextCheckState === "function")
            checkState = nextCheckState()
        else
            toggle()
        if (checked !== was)
            toggled()
        clicked()
    }

    indicator: CheckBoxIndicator {
        x: box.leftPadding
        y: (box.height - height) / 2
        checkState: box.checkState
        hovered: box.hovered
        hasFocus: box.activeFocus
    }

    contentItem: Text {
        id: label
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        font: Typography.font("body", false)
        color: Theme.ink
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        visible: box.text.length > 0
    }
}
