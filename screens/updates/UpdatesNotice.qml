import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The notice of the last restore or removal of downloads: green goes by
// itself 8 s after it appeared unless the pointer rests on it (the view
// model's wait), red stays until "OK".
Item {
    id: notice
    objectName: "updatesNotice"

    property UpdatesViewModel model

    visible: opacity > 0
    opacity: model.hasNotice ? 1 : 0
    implicitHeight: model.hasNotice ? box.implicitHeight : 0
    Behavior on opacity { NumberAnimation { duration: KitEnvironment.reduceMotion ? 0 : 250 } }

    HintBox {
        id: box
        width: parent.width
        text: notice.model.noticeText
        tone: notice.model.noticeOk ? "success" : "danger"
        SecondaryButton {
            objectName: "noticeOk"
            size: "compact"
            text: qsTr("OK")
            onClicked: notice.model.dismissNotice()
        }
    }

    HoverHandler {
        onHoveredChanged: notice.model.setNoticeHovered(hovered)
    }
}
