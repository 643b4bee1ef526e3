import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// A closed-by-default panel: clicking its upper-case title unfolds a longer
// explanation below it.
Item {
    id: accordion

    property string title
    property string text
    property bool isOpen: false
    readonly property bool isHovered: header.hovered
    readonly property bool reduceMotion: KitEnvironment.reduceMotion
    readonly property color tone: isOpen || isHovered ? Theme.accent : Theme.secondaryText

    implicitWidth: 320
    implicitHeight: header.height + body.height

    Squircle {
        anchors.fill: parent
        radius: 14
        color: accordion.isOpen ? Theme.accentTint : accordion.isHovered ? Theme.selectionFill : Theme.neutralTint
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    T.AbstractButton {
        id: header
        objectName: "accordionHeader"
        width: parent.width
        implicitHeight: Math.max(28, titleText.implicitHeight + 10)
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        leftPadding: 14
        rightPadding: 14

        Accessible.role: Accessible.Button
        Accessible.name: accordion.title
        Accessible.description: (accordion.isOpen ? qsTr("aufgeklappt") : qsTr("zugeklappt"))
                                + " – " + qsTr("Zeigt oder verbirgt die Erklärung")
        // A press by assistive technology does what a click does.
        Accessible.onPressAction: if (header.enabled) header.clicked()
        Accessible.ignored: !visible

        contentItem: Item {
            implicitHeight: titleText.implicitHeight
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - chevron.width - 8 - 6
                text: Format.upper(accordion.title)
                font: Typography.font("caption", true)
                color: accordion.tone
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
            SymbolIcon {
                id: chevron
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 10
                weight: "bold"
                color: accordion.tone
                rotation: accordion.isOpen ? 180 : 0
                Behavior on rotation {
                    NumberAnimation {
                        duration: accordion.reduceMotion ? 150 : 350
                        easing.type: accordion.reduceMotion ? Easing.InOutQuad : Easing.OutCubic
                    }
                }
            }
        }
        background: FocusRing {
            target: header
            hasFocus: header.activeFocus
            controlRadius: 14
        }

        onClicked: accordion.isOpen = !accordion.isOpen
    }

    Item {
        id: body
        anchors.top: header.bottom
        width: parent.width
        height: accordion.isOpen ? explanation.implicitHeight + 16 : 0
        clip: true
        Behavior on height {
            NumberAnimation {
                duration: accordion.reduceMotion ? 150 : 350
                easing.type: accordion.reduceMotion ? Easing.InOutQuad : Easing.OutCubic
            }
        }

        Text {
            id: explanation
            x: 14
            y: 4
            width: parent.width - 28
            text: accordion.text
            font: Typography.font("subheadline", false)
            color: Theme.ink
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            // Read while it unfolds; folded away, it is hidden.
            visible: body.height > 0
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: text.length === 0
            opacity: accordion.isOpen ? 1 : 0
            scale: accordion.isOpen || accordion.reduceMotion ? 1 : 0.98
            transformOrigin: Item.Top
            Behavior on opacity { NumberAnimation { duration: accordion.reduceMotion ? 150 : 300 } }
            Behavior on scale { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
        }
    }
}
