import QtQuick
import Quorvel.Kit

// An explanatory paragraph, wrapped at the width it is given.
Text {
    font: Typography.font("subheadline", false)
    color: Theme.secondaryText
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft

    // Qt 6.4 leaves a plain Text out of the accessibility tree.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: text.length === 0
}
