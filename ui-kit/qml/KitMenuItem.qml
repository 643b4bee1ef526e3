import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// A menu entry that shows its action's key combination at its right edge,
// spelt as this system writes it (Ctrl where the Mac has ⌘). An entry of a
// choice (`isChoice`, one of several) carries a tick while it is the
// current one (`chosen`); picking it does not untick it, the owner of the
// choice moves the tick. A checkable entry ticks while checked.
T.MenuItem {
    id: control

    readonly property string shortcutText: control.action ? ShortcutText.of(control.action.shortcut) : ""
    property bool isChoice: false
    property bool chosen: false
    readonly property bool ticked: chosen || (checkable && checked)

    implicitWidth: Math.max(220, label.implicitWidth + keyLabel.implicitWidth + leftPadding + rightPadding + 32)
    implicitHeight: 28
    leftPadding: isChoice || checkable ? 30 : 12
    rightPadding: 12
    opacity: enabled ? 1 : 0.45

    Accessible.checkable: isChoice || checkable
    Accessible.checked: ticked

    indicator: SymbolIcon {
        objectName: "menuTick"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: control.ticked
        name: "checkmark"
        size: 11
        weight: "bold"
        color: control.highlighted ? "white" : Theme.accent
    }

    // A press by assistive technology chooses the entry as a click does.
    Accessible.onPressAction: {
        if (!control.enabled)
            return
        if (control.checkable) {
            control.toggle()
            control.toggled()
        }
        control.clicked()
    }

    contentItem: Item {
        Text {
            id: label
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: control.text
            font: Typography.font("subheadline")
            color: control.highlighted ? "white" : Theme.ink
            textFormat: Text.PlainText
        }
        Text {
            id: keyLabel
            objectName: "shortcutText"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: control.shortcutText
            font: Typography.font("subheadline")
            color: control.highlighted ? "white" : Theme.secondaryText
            textFormat: Text.PlainText
        }
    }

    background: Rectangle {
        implicitHeight: 28
        radius: 5
        color: control.highlighted ? Theme.accentSolid : "transparent"
    }
}
