import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens

// The screen's one dialog for confirmations and alerts: shows the request its
// slot holds, modal over the window. The title is always shown, the message
// is plain text, its control characters and direction marks shown as escapes
// (a name from disk cannot reorder or break it); Return chooses the first button, Escape and a click beside
// the dialog cancel.
Popup {
    id: dialog
    objectName: "confirmDialog"

    property DialogSlot slot
    readonly property DialogRequest request: slot ? slot.request : null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    padding: 24
    modal: true
    focus: true
    visible: request !== null
    closePolicy: Popup.NoAutoClose

    onClosed: if (request) request.cancel()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Theme.isDark ? 0.45 : 0.22) }

    background: Item {
        Squircle {
            anchors.fill: parent
            anchors.margins: -16
            inset: 16
            radius: 14
            color: Theme.raised
            borderWidth: 1
            borderColor: Theme.cardBorder
            glowColor: Qt.rgba(0, 0, 0, Theme.isDark ? 0.5 : 0.2)
            glowRadius: 16
        }
    }

    contentItem: FocusScope {
        focus: true
        implicitHeight: column.implicitHeight
        Keys.onReturnPressed: if (dialog.request) dialog.request.choose(0)
        Keys.onEnterPressed: if (dialog.request) dialog.request.choose(0)
        Keys.onEscapePressed: if (dialog.request) dialog.request.cancel()

        Column {
            id: column
            width: parent.width
            spacing: 10

            KitText {
                width: parent.width
                text: dialog.request ? DisplayText.oneLine(dialog.request.title) : ""
                textStyle: "headline"
                bold: true
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
            }
            KitText {
                width: parent.width
                visible: text.length > 0
                text: dialog.request ? DisplayText.multiLine(dialog.request.message) : ""
                textStyle: "body"
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 8 }
            // Side by side at the trailing edge, the default rightmost; when
            // their labels are too wide for the dialog (a long default in
            // German), one under the other across it, the default on top.
            Item {
                id: buttonArea
                objectName: "dialogButtons"
                readonly property real spacing: 10
                readonly property bool stacked: needed > width + 0.5
                // The row side by side, and each button's place in it (from
                // the left) and in the stack (from the top).
                property real needed: 0
                property var lefts: []
                property var tops: []
                property real stackHeight: 0
                property real rowHeight: 0
                function measure() {
                    let widths = [], heights = []
                    for (let i = 0; i < buttonRepeater.count; ++i) {
                        const b = buttonRepeater.itemAt(i)
                        widths.push(b ? b.implicitWidth : 0)
                        heights.push(b ? b.implicitHeight : 0)
                    }
                    let sum = 0, top = 0, tallest = 0
                    const l = [], t = []
                    for (let j = 0; j < widths.length; ++j) {
                        sum += widths[j] + (j > 0 ? spacing : 0)
                        t.push(top)
                        top += heights[j] + (j < widths.length - 1 ? spacing : 0)
                        tallest = Math.max(tallest, heights[j])
                    }
                    // Right to left: the first button ends at the right edge.
                    let right = width
                    for (let k = 0; k < widths.length; ++k) {
                        right -= widths[k]
                        l.push(right)
                        right -= spacing
                    }
                    needed = sum
                    lefts = l
                    tops = t
                    stackHeight = top
                    rowHeight = tallest
                }
                width: parent.width
                height: stacked ? stackHeight : rowHeight
                onWidthChanged: measure()

                Repeater {
                    id: buttonRepeater
                    model: dialog.request ? dialog.request.buttons : []
                    onItemAdded: buttonArea.measure()
                    onItemRemoved: buttonArea.measure()
                    delegate: Loader {
                        required property int index
                        required property string modelData
                        x: buttonArea.stacked ? 0 : (buttonArea.lefts[index] ?? 0)
                        y: buttonArea.stacked ? (buttonArea.tops[index] ?? 0) : 0
                        width: buttonArea.stacked ? buttonArea.width : implicitWidth
                        onImplicitWidthChanged: buttonArea.measure()
                        onImplicitHeightChanged: buttonArea.measure()
                        sourceComponent: index === 0 ? prominent : secondary
                        Component {
                            id: prominent
                            ProminentButton {
                                objectName: "dialogButton" + index
                                text: modelData
                                tone: dialog.request && dialog.request.destructiveIndex === index ? "danger" : "accent"
                                onClicked: dialog.request.choose(index)
                            }
                        }
                        Component {
                            id: secondary
                            SecondaryButton {
                                objectName: "dialogButton" + index
                                text: modelData
                                onClicked: dialog.request.choose(index)
                            }
                        }
                    }
                }
            }
        }
    }
}
