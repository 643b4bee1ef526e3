import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Dashboard

// The card of one section on the dashboard: symbol, title, live figure and
// caption; lights up under the pointer.
Item {
    id: tile
    property string section
    property string value
    property string caption
    property bool isBusy: false
    property color tone: Theme.accent
    signal clicked()

    // The caption's height, and the tallest among the tiles beside it: a
    // caption of two lines moves every title of the row alike, so that the
    // titles stay on one line.
    readonly property real captionHeight: captionRow.height
    readonly property real rowCaptionHeight: {
        let tallest = captionRow.height
        const beside = parent ? parent.children : []
        for (let i = 0; i < beside.length; ++i) {
            if (beside[i].captionHeight !== undefined && beside[i].visible)
                tallest = Math.max(tallest, beside[i].captionHeight)
        }
        return tallest
    }
    readonly property bool hovered: area.containsMouse
    // The symbol moves only under the pointer and never with reduced motion.
    readonly property bool active: hovered && !KitEnvironment.reduceMotion
    implicitHeight: 150

    // A tab stop: Space or Return act as a click; the ring shows while
    // the user works with the keyboard.
    activeFocusOnTab: true
    Keys.onSpacePressed: tile.clicked()
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    FocusRing { controlRadius: 18 }

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("%1: %2, %3").arg(SectionInfo.title(section)).arg(value).arg(caption)
    Accessible.description: qsTr("Öffnet den Bereich %1").arg(SectionInfo.title(section))
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: tile.clicked()

    Squircle {
        // The glow behind the card while hovered: the accent-filled shape,
        // 1 pt inside the card, casting a soft accent shadow.
        anchors.fill: parent
        anchors.margins: -12
        inset: 12 + 1
        radius: 18
        color: Theme.accent
        glowColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3)
        glowRadius: 12
        opacity: tile.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    }

    Squircle {
        id: card
        anchors.fill: parent
        radius: 18
        color: Qt.rgba(Theme.raised.r, Theme.raised.g, Theme.raised.b, 0.92)
        borderWidth: tile.hovered ? 1.5 : 1
        borderColor: tile.hovered ? Theme.accent : Theme.cardBorder
        Behavior on borderWidth { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        Behavior on borderColor { ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }

        Column {
            anchors { fill: parent; margins: 16 }
            spacing: 0

            Item {
                width: parent.width
                height: 36
                Squircle {
                    width: 36
                    height: 36
                    radius: 11
                    color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.14)
                    DashboardTileIcon { anchors.centerIn: parent; section: tile.section; active: tile.active; color: tile.tone }
                }
                SymbolIcon {
                    anchors { right: parent.right; top: parent.top; topMargin: 10 }
                    anchors.rightMargin: tile.hovered ? 0 : 5
                    name: "chevron.right"
                    size: 12
                    weight: "bold"
                    color: tile.tone
                    opacity: tile.hovered ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                    Behavior on anchors.rightMargin { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                }
            }
            // A caption's second line takes its room from the gap below the
            // icon, on every tile of the row.
            Item { width: 1; height: Math.max(0, 14 - (tile.rowCaptionHeight - 18)) }
            Loader {
                objectName: "tileTitle"
                width: parent.width
                sourceComponent: tile.section === "developer" ? mark : title
                Component {
                    id: mark
                    MavrixMark { font: Typography.font("subheadline", true); proColor: Theme.secondaryText; active: true }
                }
                Component {
                    id: title
                    Text {
                        text: SectionInfo.title(tile.section)
                        font: Typography.font("subheadline", true)
                        color: Theme.secondaryText
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
            }
            Text {
                objectName: "tileValue"
                width: parent.width
                topPadding: 1
                text: tile.value
                font: Typography.font("title", true)
                color: tile.tone
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(font.pixelSize * 0.55)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            // The caption keeps the caption size on every tile: a long one
            // takes a second line rather than shrink below the others.
            Row {
                id: captionRow
                width: parent.width
                height: Math.max(18, captionText.implicitHeight + topPadding)
                topPadding: 2
                spacing: 6
                BusyIndicator {
                    visible: tile.isBusy
                    running: tile.isBusy
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    id: captionText
                    objectName: "tileCaption"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (tile.isBusy ? 20 : 0)
                    text: tile.caption
                    font: Typography.font("caption")
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.clicked()
    }

    Squircle {
        // Pressed: a touch darker.
        anchors.fill: parent
        radius: 18
        color: "black"
        opacity: area.pressed ? 0.04 : 0
    }
}
