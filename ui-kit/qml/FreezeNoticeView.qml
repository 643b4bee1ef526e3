import QtQuick
import Quorvel.Kit

// The freeze warning: a countdown before the startup-disk check starts, then
// a spinner while it runs. Title and message are read together.
FloatingNoticeCard {
    id: root

    property FreezeNoticeModel model: FreezeNotice.model
    readonly property bool counting: model.countdown !== null && model.countdown !== undefined

    title: counting ? qsTr("Laufwerksprüfung startet gleich")
                    : qsTr("Laufwerk wird geprüft – bitte kurz warten")
    message: qsTr("Mauszeiger und Fenster können dabei für einige Sekunden stocken. Das ist normal – macOS hält das Laufwerk für die Prüfung kurz an. Der Mac reagiert danach von selbst wieder; es wird nichts verändert.")
    spacing: 4

    Accessible.role: Accessible.AlertMessage
    Accessible.name: title
    Accessible.description: message

    badge: Item {
        FloatingNoticeCountdown {
            anchors.centerIn: parent
            number: root.model.countdown
        }
        FreezeNoticeSpinner {
            anchors.centerIn: parent
            visible: !root.counting
        }
    }
}
