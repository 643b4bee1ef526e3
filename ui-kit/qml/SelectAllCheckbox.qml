import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// Shows whether all, none or some entries of a list are ticked and ticks or
// unticks them all at once. Two forms: `states` holds the entries' booleans,
// or (for long lists whose counts a model keeps) `selectedCount` of
// `totalCount` are ticked. A click emits one setAll(value): true when the
// box was unticked or mixed, false when it was ticked. The box always shows
// what it is given, never a state of its own. With no entries it shows
// unticked and cannot be clicked.
T.AbstractButton {
    id: all

    property var states: []
    // The count form: used when totalCount is set (0 or more).
    property int selectedCount: 0
    property int totalCount: -1
    signal setAll(bool value)

    readonly property bool countForm: totalCount >= 0
    readonly property int total: countForm ? totalCount : states ? states.length : 0
    readonly property int tickedCount: {
        if (countForm)
            return Math.max(0, Math.min(selectedCount, totalCount))
        let n = 0
        for (let i = 0; i < total; ++i)
            if (states[i]) ++n
        return n
    }
    readonly property int checkState: total === 0 || tickedCount === 0 ? Qt.Unchecked
                                    : tickedCount === total ? Qt.Checked
                                    : Qt.PartiallyChecked

    enabled: total > 0
    // Checkable, so that Qt reports a check box with its state (its role for
    // a plain button overrides Accessible.role); a toggle by Space is taken
    // back at once: the box shows what it is given.
    checkable: true
    checked: checkState === Qt.Checked
    onToggled: checked = Qt.binding(() => all.checkState === Qt.Checked)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    spacing: 7
    padding: 0
    implicitWidth: box.implicitWidth + (text.length > 0 ? spacing + label.implicitWidth : 0)
    implicitHeight: Math.max(box.implicitHeight, label.implicitHeight)
    opacity: enabled ? 1 : 0.45

    Accessible.name: text
    Accessible.description: Tooltip.text
    Accessible.checkable: true
    Accessible.checkStateMixed: checkState === Qt.PartiallyChecked
    Accessible.ignored: !visible
    // A press or toggle by assistive technology does what a click does.
    Accessible.onPressAction: if (all.enabled) all.clicked()
    Accessible.onToggleAction: if (all.enabled) all.clicked()

    onClicked: setAll(checkState !== Qt.Checked)
    // Quick successive clicks each count, as on the Mac.
    onDoubleClicked: setAll(checkState !== Qt.Checked)

    indicator: CheckBoxIndicator {
        id: box
        x: 0
        y: (all.height - height) / 2
        checkState: all.checkState
        hovered: all.hovered
        hasFocus: all.activeFocus
    }

    contentItem: Text {
        id: label
        leftPadding: box.width + all.spacing
        text: all.text
        font: Typography.font("body", false)
        color: Theme.ink
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        visible: all.text.length > 0
    }
}
