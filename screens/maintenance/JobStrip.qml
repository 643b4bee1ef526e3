import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Maintenance

// The row of round job icons: the selection (click to add or remove a job)
// or, during a pass, its progress. Each job keeps one item, which slides and
// changes its look between the two forms.
Item {
    id: strip
    objectName: "jobStrip"

    property MaintenanceViewModel model
    readonly property bool motion: !KitEnvironment.reduceMotion
    // Compact windows get smaller icons, closer together.
    readonly property real diameter: KitEnvironment.compact ? 24 : 28
    readonly property real step: diameter + (KitEnvironment.compact ? 5 : 6)

    implicitWidth: Math.max(0, model.stripCount * step - (step - diameter))
    width: implicitWidth
    height: diameter * 1.15
    Behavior on width { enabled: strip.motion; SpringAnimation { spring: 4; damping: 0.45; epsilon: 0.25 } }

    Repeater {
        model: strip.model.stripIcons
        Item {
            id: slot
            required property var modelData
            readonly property JobStripIconModel icon: modelData
            objectName: "stripIcon-" + icon.job
            x: icon.slot * strip.step
            y: (strip.height - strip.diameter) / 2
            width: strip.diameter
            height: strip.diameter
            opacity: icon.shown ? 1 : 0
            visible: opacity > 0
            scale: icon.state === "running" ? 1.15 : 1
            Behavior on x { enabled: strip.motion; SpringAnimation { spring: 4; damping: 0.45; epsilon: 0.25 } }
            Behavior on opacity { enabled: strip.motion; NumberAnimation { duration: 250 } }
            Behavior on scale { enabled: strip.motion; SpringAnimation { spring: 4; damping: 0.4; epsilon: 0.005 } }

            Accessible.role: icon.isButton ? Accessible.CheckBox : Accessible.StaticText
            Accessible.name: icon.accessibleName
            Accessible.description: icon.accessibleValue
            Accessible.checkable: icon.isButton
            Accessible.checked: icon.state === "on"
            // A press or toggle by assistive technology does what a click does.
            Accessible.onPressAction: if (icon.isButton && icon.shown) icon.click()
            Accessible.onToggleAction: if (icon.isButton && icon.shown) icon.click()
            Tooltip.text: icon.tooltip
            // A selectable icon is a Tab stop that Space and Return toggle, as
            // the check box it is for a screen reader.
            activeFocusOnTab: icon.isButton && icon.shown
            Keys.onPressed: (event) => {
                if (!slot.activeFocusOnTab || event.modifiers !== Qt.NoModifier)
                    return
                if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    icon.click()
                    event.accepted = true
                }
            }

            readonly property color fill: ({
                on: Theme.accentSolid, running: Theme.accentSolid, waiting: Theme.neutralTint,
                done: Theme.successTint, failed: Theme.dangerTint, stopped: Theme.neutralTint, off: "transparent"
            })[icon.state]
            readonly property color ink: ({
                on: "white", running: "white", waiting: Theme.secondaryText,
                done: Theme.successText, failed: Theme.danger, stopped: Theme.secondaryText, off: Theme.secondaryText
            })[icon.state]

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: slot.fill
                border.width: slot.icon.state === "off" ? 1.5 : 0
                border.color: Theme.cardBorder
                Behavior on color { enabled: strip.motion; ColorAnimation { duration: 200 } }
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: slot.icon.symbol
                size: 12
                weight: "semibold"
                color: slot.ink
                SequentialAnimation on opacity {
                    running: slot.icon.state === "running" && strip.motion
                    loops: Animation.Infinite
                    alwaysRunToEnd: true
                    NumberAnimation { to: 0.35; duration: 600; easing.type: Easing.InOutQuad }
                    NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutQuad }
                }
            }
            FocusRing {
                target: parent
                capsuleShape: true
            }
            MouseArea {
                anchors.fill: parent
                enabled: slot.icon.isButton && slot.icon.shown
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: slot.icon.click()
            }
        }
    }
}
