import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The maker's support address as a link; a click opens a new message to it
// in the user's mail application. subject/message: undefined = none.
T.AbstractButton {
    id: link

    property var subject: undefined
    property var message: undefined
    property font textFont: Typography.font("subheadline", true)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 2
    bottomPadding: 2
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: label.implicitHeight + topPadding + bottomPadding

    Accessible.role: Accessible.Link
    Accessible.name: SupportMail.accessibilityLabel()
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: if (link.enabled) link.clicked()
    Accessible.ignored: !visible

    contentItem: Text {
        id: label
        text: SupportMail.address
        font: link.textFont
        color: link.hovered ? Theme.accentSolid : Theme.accent
        textFormat: Text.PlainText
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

        Rectangle {
            x: 0
            width: parent.implicitWidth
            height: 1
            y: parent.baselineOffset + 2
            color: Theme.accentSolid
            opacity: link.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
    }

    background: Item {
        Squircle {
            anchors.fill: parent
            capsule: true
            color: Theme.accentTint
            opacity: link.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
        FocusRing {
            target: parent
            hasFocus: link.activeFocus
            capsuleShape: true
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    onClicked: SupportMail.open(subject, message)
}
