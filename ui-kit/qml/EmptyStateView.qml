import QtQuick
import Quorvel.Kit

// The centred placeholder of a list with nothing to list; its empty area
// drags the window.
Item {
    id: empty

    property string symbol
    property string title
    property string text

    implicitWidth: column.implicitWidth + 60
    implicitHeight: column.implicitHeight + 60

    WindowDragArea {}

    TextMetrics { id: titleMetrics; font: titleText.font; text: empty.title }
    TextMetrics { id: bodyMetrics; font: bodyText.font; text: empty.text }

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(Math.max(titleMetrics.advanceWidth + 2, Math.min(bodyMetrics.advanceWidth + 2, 380), 40),
                        Math.max(0, empty.width - 60))
        spacing: 10

        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.symbol
            size: 40
            weight: "light"
            color: Theme.secondaryText
        }
        Text {
            id: titleText
            width: parent.width
            text: empty.title
            font: Typography.font("title3", true)
            color: Theme.ink
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            id: bodyText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 380)
            text: empty.text
            font: Typography.font("subheadline", false)
            color: Theme.secondaryText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
