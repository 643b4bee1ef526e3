import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens.Updates

// How long a recently updated entry stays: the remaining time, redrawn every
// 30 s, and the "Erledigt" button whose ring empties as the time runs out.
Item {
    id: countdown

    property date expiresAt
    property date startsAt
    property bool launched: false
    // Off while the entry's previous version is being put back.
    property bool canDismiss: true

    signal dismiss()

    implicitWidth: UpdateGrid.countdownWidth
    implicitHeight: 26
    width: implicitWidth

    CountdownTicker {
        id: ticker
        expiresAt: countdown.expiresAt
        startsAt: countdown.startsAt
        launched: countdown.launched
    }

    KitText {
        objectName: "countdownText"
        anchors.verticalCenter: parent.verticalCenter
        width: UpdateGrid.countdownWidth - 8 - 26
        horizontalAlignment: Text.AlignRight
        text: ticker.shortText
        textStyle: "caption"
        color: Theme.secondaryText
        elide: Text.ElideLeft
        maximumLineCount: 1
        Accessible.ignored: true
    }

    T.AbstractButton {
        id: done
        objectName: "dismissButton"
        x: parent.width - 26
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 26
        enabled: countdown.canDismiss
        opacity: enabled ? 1 : 0.45
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Erledigt")
        Accessible.description: ticker.text
        Tooltip.text: ticker.tooltip
        // A plain template button ignores a screen reader's press.
        Accessible.onPressAction: if (done.enabled) done.clicked()
        onClicked: countdown.dismiss()

        readonly property bool hot: hovered && enabled
        readonly property real fraction: ticker.fraction

        contentItem: Item {
            Rectangle {
                x: 3
                y: 3
                width: parent.width - 6
                height: parent.height - 6
                radius: width / 2
                color: done.hot ? Theme.successText : "transparent"
                Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
            }
            CountdownRing {
                objectName: "countdownRing"
                anchors.fill: parent
                lineWidth: 3
                trackColor: Theme.divider
                color: Theme.successText
                fraction: done.fraction
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: "checkmark"
                size: 11
                weight: "bold"
                color: done.hot ? "white" : Theme.successText
                Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
            }
        }
        FocusRing {
            target: done
            capsuleShape: true
        }
    }
}
