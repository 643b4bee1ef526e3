import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.Help

// The window "hilfe": the help topics on the left, the chosen topic's text on
// the right, in the manner of a small handbook.
Window {
    id: window
    objectName: "hilfe"
    property alias model: help

    title: qsTr("Quorvel-Hilfe")
    width: 900
    height: 620
    minimumWidth: 780
    minimumHeight: 480
    color: Theme.paper

    HelpViewModel { id: help }

    NoFullScreen { resizable: true }

    Shortcut {
        sequences: [StandardKey.Close, "Escape"]
        onActivated: window.close()
    }

    Item {
        id: topicPane
        objectName: "topicList"
        width: 280
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }

        Rectangle { anchors.fill: parent; color: Theme.neutralTint; opacity: 0.5 }

        Flickable {
            id: topicScroller
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: topicColumn.implicitHeight + 24
            T.ScrollBar.vertical: PageScrollBar {}

            Column {
                id: topicColumn
                x: 12
                y: 12
                width: topicScroller.width - 24
                spacing: 2

                Repeater {
                    model: help.topics
                    T.AbstractButton {
                        id: row
                        required property var modelData
                        readonly property bool isSelected: help.selection === modelData.id
                        objectName: "topic-" + modelData.id
                        width: topicColumn.width
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 7
                        bottomPadding: 7
                        implicitHeight: rowLabel.implicitHeight + topPadding + bottomPadding
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData.title
                        onClicked: help.selection = modelData.id
                        // Space clicks by itself; Return does the same here.
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()

                        contentItem: Row {
                            id: rowLabel
                            spacing: 10
                            SymbolIcon {
                                width: 20
                                name: row.modelData.symbol
                                size: 14
                                color: row.isSelected ? Theme.accent : Theme.secondaryText
                            }
                            Text {
                                width: row.availableWidth - 30
                                text: row.modelData.title
                                font: Typography.font("subheadline", row.isSelected)
                                color: row.isSelected ? Theme.accent : Theme.ink
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                            }
                        }
                        background: Item {
                            Squircle {
                                anchors.fill: parent
                                radius: 8
                                color: Theme.accentTint
                                visible: row.isSelected
                            }
                            FocusRing { hasFocus: row.activeFocus; controlRadius: 8 }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: divider
        width: 1
        anchors { left: topicPane.right; top: parent.top; bottom: parent.bottom }
        color: Theme.divider
    }

    Flickable {
        id: content
        objectName: "topicContent"
        anchors { left: divider.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: page.implicitHeight + 56
        T.ScrollBar.vertical: PageScrollBar {}

        // A newly chosen topic always starts at its beginning.
        Connections {
            target: help
            function onSelectionChanged() { content.contentY = 0 }
        }

        Column {
            id: page
            x: 28
            y: 28
            width: Math.min(620, content.width - 56)
            spacing: 22

            Text {
                objectName: "topicTitle"
                visible: text.length > 0
                width: page.width
                text: help.title
                font: Typography.sized(20, true)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }

            Repeater {
                model: help.sections
                Column {
                    id: sectionBlock
                    required property var modelData
                    width: page.width
                    spacing: 10

                    Text {
                        visible: sectionBlock.modelData.title.length > 0
                        width: parent.width
                        text: sectionBlock.modelData.title
                        font: Typography.sized(15, true)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                    }

                    Repeater {
                        model: sectionBlock.modelData.paragraphs
                        Loader {
                            required property var modelData
                            width: sectionBlock.width
                            sourceComponent: modelData.kind === "mail" ? mailParagraph
                                           : modelData.kind === "handbook" ? handbookParagraph : textParagraph
                            property string paragraphText: modelData.text
                        }
                    }
                }
            }
        }
    }

    Component {
        id: textParagraph
        TextEdit {
            text: parent ? parent.paragraphText : ""
            width: parent ? parent.width : 0
            readOnly: true
            selectByMouse: true
            font: Typography.font("subheadline")
            color: Theme.secondaryText
            selectionColor: Theme.accentTint
            selectedTextColor: Theme.ink
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
        }
    }

    Component {
        id: mailParagraph
        Item {
            implicitHeight: mail.implicitHeight
            MailLink { id: mail; objectName: "mailLink"; x: -leftPadding }
        }
    }

    Component {
        id: handbookParagraph
        Item {
            implicitHeight: handbook.implicitHeight
            SecondaryButton {
                id: handbook
                objectName: "handbookButton"
                text: qsTr("Handbuch öffnen")
                implicitWidth: handbookLabel.implicitWidth + leftPadding + rightPadding
                Accessible.description: qsTr("Öffnet das Prozess-Handbuch im Browser")
                contentItem: Row {
                    id: handbookLabel
                    spacing: 7
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "book"
                        size: 13
                        color: Theme.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: handbook.text
                        font: Typography.sized(handbook.metrics.fontSize, true)
                        color: Theme.accent
                        textFormat: Text.PlainText
                    }
                }
                onClicked: help.openHandbook()
            }
        }
    }
}
