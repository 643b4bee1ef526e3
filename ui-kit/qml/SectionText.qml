import QtQuick
import Quorvel.Kit

// An explanatory paragraph, wrapped at the width it is given.
Text {
    font: Typography.font("subheadline", false)
    color: Theme.secondaryText
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
}
