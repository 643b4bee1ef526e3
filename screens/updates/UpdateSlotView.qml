import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Updates

// Draws one updateSlot: nothing for "absent", a blank column for "empty",
// else a compact button-wide button in its style. A press reports the slot's
// `press` and `address`.
Item {
    id: slotView

    property var slot
    // The row's app, named with the button for assistive technology.
    property string appName: ""
    // Whether the button answers the pointer: only in the row under it.
    property bool hot: true
    readonly property string kind: slot ? slot.kind : "absent"

    signal pressed(string press, string address)

    visible: kind !== "absent"
    implicitWidth: UpdateGrid.buttonWidth
    implicitHeight: kind === "button" ? loader.implicitHeight : 1
    width: implicitWidth
    Accessible.ignored: kind !== "button"

    Loader {
        id: loader
        anchors.centerIn: parent
        active: slotView.kind === "button"
        sourceComponent: slotView.slot && slotView.slot.style !== "secondary" ? prominent : secondary
    }

    Component {
        id: secondary
        SecondaryButton {
            objectName: "slot-" + slotView.slot.press
            size: "compact"
            fixedWidth: UpdateGrid.buttonWidth
            text: slotView.slot.title
            accessibleContext: slotView.appName
            enabled: slotView.slot.enabled
            Tooltip.text: slotView.slot.tooltip
            Tooltip.watchesPointer: slotView.hot
            respondsToHover: slotView.hot
            paintsLabel: true
            onClicked: slotView.pressed(slotView.slot.press, slotView.slot.address)
        }
    }
    Component {
        id: prominent
        ProminentButton {
            objectName: "slot-" + slotView.slot.press
            size: "compact"
            tone: slotView.slot.style === "danger" ? "danger" : "accent"
            fixedWidth: UpdateGrid.buttonWidth
            text: slotView.slot.title
            accessibleContext: slotView.appName
            enabled: slotView.slot.enabled
            Tooltip.text: slotView.slot.tooltip
            Tooltip.watchesPointer: slotView.hot
            respondsToHover: slotView.hot
            paintsLabel: true
            onClicked: slotView.pressed(slotView.slot.press, slotView.slot.address)
        }
    }
}
