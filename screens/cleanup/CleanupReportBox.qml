import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// The report of the last cleanup: what was freed and where it went, what was
// skipped and why; "Protokoll" opens the log, "OK" closes. The view model
// closes a report without skipped findings after 10 s without the pointer.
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
            objectName: "logButton"
            text: qsTr("Protokoll")
            size: "compact"
            fixedWidth: box.model.buttonColumn
            onClicked: box.model.openLog()
        }
        SecondaryButton {
            objectName: "reportOkButton"
            text: qsTr("OK")
            size: "compact"
            fixedWidth: box.model.buttonColumn
            onClicked: box.model.dismissReport()
        }
    }

    HoverHandler {
        onHoveredChanged: box.model.reportHovered = hovered
    }
}
