import QtQuick
import Quorvel.Kit

// Text in the app's rounded face at the size of a text style. Texts are shown
// exactly as given (never read as markup), and a screen reader reads them
// (Qt 6.4 leaves a plain Text out of the accessibility tree).
Text {
    property string textStyle: "body"
    property bool bold: false

    font: Typography.font(textStyle, bold)
    color: Theme.ink
    textFormat: Text.PlainText

    Accessible.role: Accessible.StaticText
    Accessible.name: text
    // An empty one is no label to read. A hidden one stays in the tree (Qt
    // reports it hidden): only so is its showing told, and an alert read.
    Accessible.ignored: text.length === 0
}
