import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.MenuBar

// The text link of the header (a found update of the app itself).
T.AbstractButton {
    id: link
    property string title
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Accessible.role: Accessible.Link
    Accessible.name: title

    contentItem: Text {
        id: label
        text: link.title
        textFormat: Text.PlainText
        font.family: Typography.font("caption", true).family
        font.pixelSize: Typography.font("caption", true).pixelSize
        font.bold: true
        font.underline: link.hovered
        color: link.hovered ? Theme.accentSolid : Theme.accent
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    background: Item {}
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
