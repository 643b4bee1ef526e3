import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Maintenance

// The result of the last run-all pass: success-toned when every job was
// done (it goes by itself 10 s later, never under the pointer), hint-toned
// after a failure or a stop (until "OK"). It fades in and out.
Item {
    id: box
    objectName: "resultBox"

    property MaintenanceViewModel model
    readonly property bool shown: model ? model.summaryShown : false
    // The last text stays while the box fades out.
    property string text
    property bool allGood

    function take() {
        if (model && model.summaryShown) {
            text = model.summaryText
            allGood = model.summaryAllGood
        }
    }
    Component.onCompleted: take()
    Connections {
        target: box.model
        function onStateChanged() { box.take() }
    }

    implicitHeight: hint.implicitHeight
    height: implicitHeight
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        enabled: !KitEnvironment.reduceMotion
        NumberAnimation { duration: 400; easing.type: Easing.OutQuad }
    }

    HintBox {
        id: hint
        width: parent.width
        text: box.text
        tone: box.allGood ? "success" : "hint"
        SecondaryButton {
            objectName: "resultOk"
            size: "compact"
            text: qsTr("OK")
            onClicked: box.model.dismissSummary()
        }
    }

    HoverHandler {
        onHoveredChanged: if (box.model) box.model.setSummaryHovered(hovered)
    }
}
