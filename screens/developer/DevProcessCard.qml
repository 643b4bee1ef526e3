import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Developer

// The card of the one developer-tool run: header with the status line, the
// bar while it measures or works, the steps, the single question and the
// result. Everything comes from its model over the shared process; the card
// sends back only answers and the close. The screen shows it at full size;
// the menu-bar panel passes `compact` and its keyboard choice.
Item {
    id: card
    objectName: "devProcessCard"

    property DevProcessCardModel model: DevProcessCardModel {}
    // 0 confirm, 1 cancel, 2 alternative; in the finished phase any value
    // marks "Fertig"; −1 none.
    property int keyChoice: -1
    // The button the host's keys chose (an answer, "Fertig") holds the
    // focus (keys come on to the host), so a screen reader says each choice.
    property bool choiceTakesFocus: false
    property bool compact: false
    readonly property bool reduceMotion: KitEnvironment.reduceMotion
    readonly property real pad: compact ? 12 : 14
    readonly property bool motion: !reduceMotion

    Binding { target: card.model; property: "keyChoice"; value: card.keyChoice }

    implicitWidth: 380
    implicitHeight: body.implicitHeight + 2 * pad

    Accessible.role: Accessible.Grouping
    Accessible.name: model.accessibleName
    // A hidden card (the panel's while no tool runs) is not read.
    Accessible.ignored: !visible

    Squircle {
        anchors.fill: parent
        radius: 14
        color: Theme.raised
        borderWidth: card.model.borderWidth
        borderColor: Theme[card.model.borderColour]
    }

    Column {
        id: body
        x: card.pad
        y: card.pad
        width: card.width - 2 * card.pad
        spacing: card.compact ? 9 : 11

        // Header: symbol tile, title and status line, the cross.
        Item {
            objectName: "kopf"
            width: parent.width
            implicitHeight: Math.max(tile.height, texts.implicitHeight)

            Item {
                id: tile
                width: 26
                height: 26
                Squircle {
                    anchors.fill: parent
                    radius: 7
                    color: Qt.rgba(Theme.devAccent.r, Theme.devAccent.g, Theme.devAccent.b, 0.14)
                }
                SymbolIcon {
                    anchors.centerIn: parent
                    name: card.model.symbol.length > 0 ? card.model.symbol : "sparkles"
                    size: 15
                    color: Theme.devAccent
                }
            }
            Column {
                id: texts
                x: tile.width + 10
                width: parent.width - x - 4 - (closeButton.visible ? closeButton.width + 10 : 0)
                spacing: 2
                Text {
                    objectName: "cardTitle"
                    width: parent.width
                    text: card.model.title
                    font: Typography.font(card.compact ? "subheadline" : "body", true)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "statusLine"
                    width: parent.width
                    visible: text.length > 0
                    text: card.model.statusLine
                    font: Typography.font("caption")
                    color: Theme.secondaryText
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
            }
            T.AbstractButton {
                id: closeButton
                objectName: "closeButton"
                anchors.right: parent.right
                width: 20
                height: 20
                visible: card.model.showsClose
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: card.model.closeLabel
                Accessible.ignored: !visible
                contentItem: SymbolIcon {
                    name: "xmark"
                    size: 10
                    weight: "semibold"
                    color: Theme.secondaryText
                }
                background: Item {}
                onClicked: card.model.close()
            }
        }

        // Progress: a known fraction fills from the leading edge, else a
        // segment runs through.
        Item {
            id: bar
            objectName: "balken"
            visible: card.model.showsBar
            width: parent.width
            height: 6
            clip: true
            Accessible.ignored: true
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.neutralTint
            }
            Rectangle {
                objectName: "fill"
                visible: card.model.hasFraction
                height: parent.height
                radius: height / 2
                color: Theme.devAccent
                width: DevCardGeometry.filledWidth(card.model.fraction, bar.width)
                Behavior on width {
                    enabled: card.motion
                    NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
                }
            }
            UnbestimmterBalken {
                objectName: "unbestimmt"
                anchors.fill: parent
                visible: !card.model.hasFraction
                reduceMotion: card.reduceMotion
            }
        }

        // Steps.
        Column {
            objectName: "schritte"
            visible: card.model.showsSteps
            width: parent.width
            spacing: 5
            Repeater {
                model: card.model.steps
                // Title left, detail right on the first line; a detail too
                // long for its room (a step's reason why it did not happen)
                // wraps below it instead of being cut off.
                Item {
                    id: stepRow
                    required property var modelData
                    objectName: "step-" + modelData.id
                    width: parent.width
                    implicitHeight: Math.max(14, stepTitle.implicitHeight, detail.visible ? detail.y + detail.height : 0)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.title + (modelData.detail.length > 0 ? ", " + modelData.detail : "")

                    Item {
                        id: sign
                        width: 14
                        height: 14
                        y: Math.round((stepTitle.implicitHeight - height) / 2)
                        SymbolIcon {
                            objectName: "stepSign"
                            anchors.centerIn: parent
                            visible: stepRow.modelData.sign !== "spinner"
                            name: visible ? stepRow.modelData.sign : "circle"
                            size: 11
                            color: Theme[stepRow.modelData.signColour]
                            opacity: stepRow.modelData.signOpacity
                        }
                        FreezeNoticeSpinner {
                            objectName: "stepSpinner"
                            anchors.centerIn: parent
                            visible: stepRow.modelData.sign === "spinner"
                            width: 11
                            height: 11
                            color: Theme.secondaryText
                        }
                    }
                    Text {
                        id: stepTitle
                        x: sign.width + 8
                        // The title keeps its width; the detail gets at least a third.
                        width: Math.min(implicitWidth, Math.max(0, parent.width - x - 6
                                                                - (detail.visible ? Math.min(detail.implicitWidth, parent.width / 3) : 0)))
                        text: stepRow.modelData.title
                        font: Typography.font("caption")
                        color: Theme[stepRow.modelData.titleColour]
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.ignored: true
                    }
                    Text {
                        id: detail
                        objectName: "stepDetail"
                        readonly property real room: parent.width - stepTitle.x - stepTitle.width - 6
                        anchors.right: parent.right
                        // Its first line on the title's line.
                        y: Math.max(0, Math.round((stepTitle.implicitHeight - detailLine.height) / 2))
                        width: Math.max(0, Math.min(implicitWidth, room))
                        visible: text.length > 0
                        text: stepRow.modelData.detail
                        font: Typography.font("caption2", true)
                        color: Theme.secondaryText
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        Accessible.ignored: true
                        FontMetrics { id: detailLine; font: detail.font }
                    }
                }
            }
        }

        // The one question, with its buttons at the trailing edge.
        Column {
            id: frage
            objectName: "frage"
            visible: card.model.showsQuestion
            width: parent.width
            spacing: 9
            opacity: visible ? 1 : 0
            Behavior on opacity {
                enabled: card.motion
                NumberAnimation { duration: 200 }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.divider
            }
            Text {
                objectName: "questionText"
                width: parent.width
                text: card.model.questionText
                font: Typography.font("caption")
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
            Item {
                visible: card.model.hasAlternative
                width: parent.width
                height: alternativeButton.height
                KartenKnopf {
                    id: alternativeButton
                    objectName: "alternativeButton"
                    anchors.right: parent.right
                    title: card.model.alternativeTitle
                    tone: "ruhig"
                    chosen: card.model.markedButton === "alternative"
                    focus: card.choiceTakesFocus && chosen
                    opacity: card.model.alternativeOpacity
                    onAction: card.model.chooseAlternative()
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                KartenKnopf {
                    objectName: "cancelButton"
                    title: card.model.cancelTitle
                    tone: "ruhig"
                    chosen: card.model.markedButton === "cancel"
                    focus: card.choiceTakesFocus && chosen
                    onAction: card.model.cancel()
                }
                KartenKnopf {
                    objectName: "confirmButton"
                    title: card.model.confirmTitle
                    tone: "ernst"
                    chosen: card.model.markedButton === "confirm"
                    focus: card.choiceTakesFocus && chosen
                    opacity: card.model.confirmOpacity
                    onAction: card.model.confirm()
                }
            }
        }

        // The result.
        Item {
            objectName: "abschluss"
            visible: card.model.showsResult
            width: parent.width
            implicitHeight: Math.max(doneButton.height, summaryText.implicitHeight)
            SymbolIcon {
                id: resultSign
                objectName: "resultSign"
                anchors.verticalCenter: parent.verticalCenter
                name: card.model.resultSymbol
                size: 12
                color: Theme[card.model.resultColour]
            }
            Text {
                id: summaryText
                objectName: "summary"
                x: resultSign.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x - 6 - doneButton.width
                text: card.model.summary
                font: Typography.font("caption", true)
                color: Theme[card.model.resultColour]
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
            KartenKnopf {
                id: doneButton
                objectName: "doneButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: card.model.doneTitle
                tone: "ruhig"
                chosen: card.model.markedButton === "done"
                focus: card.choiceTakesFocus && chosen
                onAction: card.model.close()
            }
        }
    }
}
