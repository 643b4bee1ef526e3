import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// A menu entry that shows its action's key combination at its right edge,
// spelt as this system writes it (Ctrl where the Mac has ⌘).
T.MenuItem {
    id: control

    readonly property string shortcutText: control.action ? ShortcutText.of(control.action.shortcut) : ""

    implicitWidth: Math.max(220, label.implicitWidth + keyLabel.implicitWidth + leftPadding + rightPadding + 32)
    implicitHeight: 28
    leftPadding: 12
    rightPadding: 12
    opacity: enabled ? 1 : 0.45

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
