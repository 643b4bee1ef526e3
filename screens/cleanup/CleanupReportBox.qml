import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// The report of the last cleanup: what was freed and where it went, what was
// skipped and why; "Protokoll" opens the log, "OK" closes. The view model
// closes a report without skipped findings after 10 s without the pointer
// or the keyboard focus on it. A new report takes the focus from a keyboard
// user, on "OK"; closed while it holds the focus, the focus goes on to the
// control after it.
Item {
    id: box
    objectName: "reportBox"

    required property CleanupViewModel model

    implicitHeight: hint.implicitHeight
    opacity: model.hasReport ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }

    HintBox {
        id: hint
        width: parent.width
        // The last text stays while the box fades out.
        property string shownText
        property string shownTone: "success"
        text: shownText
        tone: shownTone
        Connections {
            target: box.model
            function onChanged() {
                if (box.model.hasReport) {
                    hint.shownText = box.model.reportText
                    hint.shownTone = box.model.reportTone
                }
            }
        }
        Component.onCompleted: {
            shownText = box.model.reportText
            shownTone = box.model.reportTone
        }

        SecondaryButton {
            id: logButton
            objectName: "logButton"
            focusPolicy: box.focusPolicy
            text: qsTr("Protokoll")
            size: "compact"
            fixedWidth: box.model.buttonColumn
            onClicked: box.model.openLog()
        }
        SecondaryButton {
            id: okButton
            objectName: "reportOkButton"
            focusPolicy: box.focusPolicy
            text: qsTr("OK")
            size: "compact"
            fixedWidth: box.model.buttonColumn
            onClicked: box.model.dismissReport()
        }
    }

    HoverHandler {
        onHoveredChanged: box.model.reportHovered = hovered
    }

    readonly property bool holdsFocus: logButton.activeFocus || okButton.activeFocus
    onHoldsFocusChanged: box.model.reportFocused = holdsFocus
    // A report that is going (it fades out) is no stop for Tab; the focus
    // it holds is handed on first.
    readonly property int focusPolicy: model.hasReport || holdsFocus ? Qt.StrongFocus : Qt.NoFocus
    Connections {
        target: box.model
        function onReportShown() {
            if (KeyboardUse.isTyping)
                okButton.forceActiveFocus(Qt.OtherFocusReason)
        }
        function onChanged() {
            if (!box.model.hasReport && box.holdsFocus)
                Qt.callLater(box.handFocusOn)
        }
    }
    function handFocusOn() {
        if (box.model.hasReport || !box.holdsFocus)
            return
        const next = okButton.nextItemInFocusChain(true)
        if (next && next !== okButton && next !== logButton)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
}
