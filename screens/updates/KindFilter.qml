import QtQuick
import QtQuick.Controls
import Quorvel.Kit

// The kind filter as a pop-up button in the kit's look: a compact secondary
// button that reads the chosen entry, and the kit's menu with the entries
// ("Alle Arten (n)", a divider, one entry per kind with updates), the chosen
// one ticked. Everything is bound to `entries` and `value`, so a screen made
// while the entries already exist reads them as one made before them does.
SecondaryButton {
    id: picker

    // [{value, title}], the first one for every kind at once.
    property var entries: []
    property string value

    // The chosen entry, or none when the value names no entry.
    readonly property var chosen: {
        for (let i = 0; i < entries.length; ++i)
            if (entries[i].value === value)
                return entries[i]
        return null
    }

    signal picked(string value)

    size: "compact"
    // Wide enough for the longest entry, so choosing one does not move the header.
    fixedWidth: Math.ceil(Math.max(widest.width, label.implicitWidth)) + chevron.implicitWidth + 6 + leftPadding + rightPadding
    text: chosen ? chosen.title : qsTr("Zeigen")

    Accessible.role: Accessible.ComboBox
    Accessible.name: qsTr("Zeigen")
    Accessible.description: chosen ? chosen.title : ""

    TextMetrics {
        id: widest
        font: label.font
        text: {
            let longest = ""
            for (let i = 0; i < picker.entries.length; ++i)
                if (picker.entries[i].title.length > longest.length)
                    longest = picker.entries[i].title
            return longest
        }
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth + 6 + chevron.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, chevron.implicitHeight)
        Text {
            id: label
            objectName: "kindFilterText"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            width: parent.width - chevron.width - 6
            text: picker.text
            font: Typography.sized(picker.metrics.fontSize, true)
            color: Theme.accent
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
        SymbolIcon {
            id: chevron
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            name: "chevron.down"
            size: 10
            weight: "bold"
            color: Theme.accent
        }
    }

    onClicked: menu.open()
    Keys.onDownPressed: menu.open()

    KitMenu {
        id: menu
        objectName: "kindFilterMenu"
        // Below the button, at least as wide and flush with its right edge
        // (the filter ends the header).
        width: Math.max(picker.width, implicitWidth)
        x: picker.width - width
        y: picker.height + 4

        Instantiator {
            model: picker.entries
            delegate: KitMenuItem {
                id: entry
                required property var modelData
                required property int index
                objectName: "kindEntry_" + modelData.value
                text: modelData.title
                isChoice: true
                chosen: modelData.value === picker.value
                // Closed first: the pick renews the entries, and with them this item.
                onTriggered: {
                    const value = modelData.value
                    menu.close()
                    picker.picked(value)
                }
            }
            // "Alle Arten" and the kinds, with the divider between them.
            onObjectAdded: (index, object) => menu.insertItem(index === 0 ? 0 : index + 1, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        KitMenuSeparator {
            objectName: "kindDivider"
            visible: picker.entries.length > 1
        }
    }
}
