import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens.Developer

// One tool of the developer screen: symbol, title, what it does (or what the
// last scan found) and the button that starts it.
CardRow {
    id: devRow

    property string symbol
    property string title
    property string detail
    property string button
    property bool rowEnabled: true
    signal action()

    objectName: "row-" + title

    RowLayout {
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: icon.implicitHeight
            Layout.alignment: Qt.AlignVCenter
            SymbolIcon {
                id: icon
                objectName: "rowSymbol"
                anchors.centerIn: parent
                name: devRow.symbol
                size: 16
                color: devRow.rowEnabled ? Theme.devAccent : Theme.secondaryText
                Behavior on color {
                    enabled: !KitEnvironment.reduceMotion
                    ColorAnimation { duration: 350 }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: devRow.title
                font: Typography.font("body", true)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
            Text {
                objectName: "rowDetail"
                Layout.fillWidth: true
                text: devRow.detail
                font: Typography.font("caption")
                color: Theme.secondaryText
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
        }
        SecondaryButton {
            objectName: "rowButton"
            Layout.alignment: Qt.AlignVCenter
            size: "compact"
            text: devRow.button
            accessibleContext: devRow.title
            enabled: devRow.rowEnabled
            onClicked: devRow.action()
        }
    }
}
