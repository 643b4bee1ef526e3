import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Updates

// The one-word verdict of a compact row, button-wide so that pills and
// buttons of different rows stand in one column. `pill` is an
// updateStatusPill.
Badge {
    property var pill: UpdateVocabulary.pill("unknown")

    text: pill.label
    explanation: pill.explanation
    foreground: Theme[pill.textColorName]
    background: Theme[pill.fillColorName]
    fixedWidth: UpdateGrid.buttonWidth
    paintsLabel: true
}
