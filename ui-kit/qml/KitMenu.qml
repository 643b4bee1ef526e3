import QtQuick
import QtQuick.Controls
import Quorvel.Kit

// A pop-up menu in the kit's look: the raised card with its rounded border,
// the kit's entries (a checkable one ticked while it is the current choice)
// and dividers. Arrow keys move through the entries, Return or Space picks
// one, Escape closes; opened by the keyboard it highlights the current
// choice, else the first entry.
Menu {
    id: menu

    topPadding: 4
    bottomPadding: 4
    leftPadding: 4
    rightPadding: 4
    delegate: KitMenuItem {}

    background: Squircle {
        implicitWidth: 220
        radius: 9
        color: Theme.raised
        borderWidth: 1
        borderColor: Theme.cardBorder
    }

    // The entry to start from: the ticked one, else the first that can be
    // picked.
    function startIndex() {
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry && entry.ticked)
                return i
        }
        for (let j = 0; j < count; ++j) {
            const entry = itemAt(j)
            if (entry && entry.enabled && entry.text !== undefined && entry.text.length > 0)
                return j
        }
        return -1
    }
    onOpened: {
        if (KeyboardUse.isTyping)
            currentIndex = startIndex()
    }
}
