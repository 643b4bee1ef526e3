import QtQuick
import Quorvel.Kit

// The version and legal notice in the window's lower-left corner.
Item {
    id: link
    property string versionLine
    // The version with its build, as the About page says it ("1.0 (Build 1)").
    property string fullVersion
    property string legalNotice
    signal clicked()
    implicitWidth: lines.implicitWidth
    implicitHeight: lines.implicitHeight
    width: implicitWidth
    height: implicitHeight

    // A tab stop: Space or Return act as a click; the ring shows while
    // the user works with the keyboard.
    activeFocusOnTab: true
    Keys.onSpacePressed: link.clicked()
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    FocusRing { controlRadius: 6 }

    Accessible.role: Accessible.Link
    Accessible.name: qsTr("Quorvel Version %1, %2. Über Quorvel öffnen").arg(fullVersion).arg(legalNotice)
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: link.clicked()
    Tooltip.text: qsTr("Über Quorvel – Version und Anbieter")

    Column {
        id: lines
        spacing: 1
        Text {
            text: link.versionLine
            font: Typography.font("caption2")
            color: area.containsMouse ? Theme.accent : Theme.secondaryText
            textFormat: Text.PlainText
        }
        Text {
            text: link.legalNotice
            font.family: Typography.font("caption").family
            font.pixelSize: Typography.font("caption").pixelSize
            font.underline: area.containsMouse
            color: area.containsMouse ? Theme.accent : Theme.secondaryText
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
