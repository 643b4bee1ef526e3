import QtQuick
import Quorvel.Kit

// The small heading above a group: upper case (by the interface language's
// rules) unless keepsCase is set. `text` is shown as given otherwise.
Item {
    id: header

    property string text
    property bool keepsCase: false
    readonly property string displayedText: label.text

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    baselineOffset: label.baselineOffset

    Accessible.role: Accessible.Heading
    Accessible.name: text
    Accessible.ignored: text.length === 0

    Text {
        id: label
        width: parent.width
        text: header.keepsCase ? header.text : Format.upper(header.text)
        font: Typography.font("caption", true, 0.8)
        color: Theme.secondaryText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
