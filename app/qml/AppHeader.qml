import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// Icon, product name and the shown section in the window's header bar.
Row {
    id: header
    property string section
    spacing: 10
    leftPadding: 6
    rightPadding: 6

    Accessible.role: Accessible.Heading
    Accessible.name: qsTr("Quorvel, Bereich %1").arg(SectionInfo.title(section))

    QuorvelIcon { size: 40; anchors.verticalCenter: parent.verticalCenter }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Quorvel")
        font: Typography.font("title3", true)
        color: Theme.ink
        textFormat: Text.PlainText
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: 22
        color: Theme.cardBorder
    }
    Loader {
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: header.section === "developer" ? mark : title
        Component {
            id: mark
            MavrixMark { font: Typography.font("title3", true); proColor: Theme.secondaryText; active: true }
        }
        Component {
            id: title
            Text {
                text: SectionInfo.title(header.section)
                font: Typography.font("title3")
                color: Theme.secondaryText
                textFormat: Text.PlainText
            }
        }
    }
}
