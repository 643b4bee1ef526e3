import QtQuick
import QtQuick.Layouts
import Quorvel.Kit

// The entries a removal or restore could not handle: the name (receipt id
// or shortened path, cut in the middle) and the German message in full.
CardSection {
    id: list
    property var entries: []

    Repeater {
        model: list.entries
        delegate: CardRow {
            required property var modelData
            ColumnLayout {
                width: parent.width
                spacing: 2
                KitText {
                    Layout.fillWidth: true
                    text: modelData.name
                    bold: true
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                KitText {
                    Layout.fillWidth: true
                    text: modelData.message
                    textStyle: "caption"
                    color: Theme.danger
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
