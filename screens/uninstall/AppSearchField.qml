import QtQuick
import Quorvel.Kit

// The search field of the uninstall section in the window's header bar:
// a magnifier, the text and a button that empties it. `edited` carries
// every change the user makes; Escape empties the field.
FocusScope {
    id: field

    property string text
    signal edited(string text)

    implicitWidth: 240
    implicitHeight: 30
    activeFocusOnTab: true

    Accessible.role: Accessible.EditableText
    Accessible.name: qsTr("Apps durchsuchen")

    Squircle {
        anchors.fill: parent
        radius: 9
        color: Theme.paper
        borderWidth: 1
        borderColor: input.activeFocus ? Theme.accent : Theme.cardBorder
    }
    SymbolIcon {
        id: magnifier
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: 13
        color: Theme.secondaryText
    }
    TextInput {
        id: input
        objectName: "searchInput"
        focus: true
        anchors { left: magnifier.right; leftMargin: 6; right: clear.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: field.text
        font: Typography.font("subheadline")
        color: Theme.ink
        selectionColor: Theme.accentTint
        selectedTextColor: Theme.ink
        clip: true
        selectByMouse: true
        onTextEdited: field.edited(text)
        Keys.onEscapePressed: (event) => {
            if (text.length === 0) {
                event.accepted = false
                return
            }
            field.edited("")
        }
        KitText {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0
            text: qsTr("Apps durchsuchen")
            textStyle: "subheadline"
            color: Theme.secondaryText
            elide: Text.ElideRight
        }
    }
    Item {
        id: clear
        objectName: "clearSearch"
        width: input.text.length > 0 ? 22 : 0
        height: parent.height
        anchors { right: parent.right; rightMargin: 4 }
        visible: width > 0
        SymbolIcon {
            anchors.centerIn: parent
            name: "xmark.circle.fill"
            size: 13
            color: Theme.secondaryText
        }
        TapHandler {
            onTapped: {
                field.edited("")
                input.forceActiveFocus()
            }
        }
    }
    FocusRing {
        target: field
        hasFocus: input.activeFocus
        controlRadius: 9
    }
}
