import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.Updates

// The small trash button before a row's last column; `look` (an
// uninstallShortcutLook) says whether it takes no room, keeps a blank
// 34-point column (Apple's own applications) or shows the button. A click
// asks for the uninstall section with this application (requested()).
Item {
    id: shortcut

    property var look
    // Whether the button answers the pointer: only in the row under it.
    property bool hot: true
    readonly property string form: look ? look.form : "none"

    signal requested()

    visible: form !== "none"
    implicitWidth: 34
    implicitHeight: form === "button" ? 34 : 1
    width: 34
    Accessible.ignored: form !== "button"

    T.AbstractButton {
        id: button
        objectName: "uninstallShortcut"
        anchors.fill: parent
        visible: shortcut.form === "button"
        hoverEnabled: shortcut.hot
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: shortcut.look ? shortcut.look.accessibleName : ""
        Tooltip.text: shortcut.look ? shortcut.look.tooltip : ""
        Tooltip.watchesPointer: shortcut.hot
        // A plain template button ignores a screen reader's press.
        Accessible.onPressAction: if (button.enabled) button.clicked()
        // Hidden (no shortcut for this app), it is nothing to be read.
        Accessible.ignored: !visible
        onClicked: shortcut.requested()

        readonly property bool hot: hovered

        background: Squircle {
            radius: 7
            color: button.hot ? Theme.dangerTint : "transparent"
            borderWidth: 1
            borderColor: button.hot ? Theme.danger : Theme.cardBorder
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
            Behavior on borderColor { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
        contentItem: SymbolIcon {
            name: "trash"
            size: 14
            weight: "medium"
            color: button.hot ? Theme.danger : Theme.secondaryText
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
    }
}
