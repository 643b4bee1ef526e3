import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Dashboard

// The savings card on the dashboard: the freed total with its milestone ring,
// the subline, the split by source, the last six months and the history.
// In the compact window the split by source stands in one row above the
// chart, so that the whole card fits below the tiles without scrolling.
Item {
    id: panel
    readonly property alias model: figures
    readonly property bool compact: KitEnvironment.compact
    implicitHeight: card.height

    SavingsPanelModel {
        id: figures
        reduceMotion: KitEnvironment.reduceMotion
        onTotalChanged: leafBounce.restart()
    }
    Component.onCompleted: figures.appear()
    Component.onDestruction: figures.disappear()

    property bool windowHasDrawn: false
    Connections {
        target: panel.Window.window
        enabled: !panel.windowHasDrawn
        function onFrameSwapped() { panel.windowHasDrawn = true }
    }

    // High contrast darkens the solid accent for white labels on it, which
    // sinks into the dark card (2:1): there the bars take the bright accent.
    readonly property color cleanupColor: Theme.isHighContrast && Theme.isDark ? Theme.accent : Theme.accentSolid
    readonly property color purgeableColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
    readonly property color uninstallColor: Theme.hintText
    function sourceColor(source) {
        return source === "cleanup" ? cleanupColor : source === "purgeable" ? purgeableColor : uninstallColor
    }

    Squircle {
        id: card
        objectName: "savingsCard"
        width: parent.width
        // The left column's height, and at least room for the chart's
        // header and its least height; never more than 340 with savings.
        height: figures.hasSavings ? Math.min(340, Math.max(left.implicitHeight, chartHeader.height + 8 + 110) + 40)
                                   : left.implicitHeight + 40
        radius: 18
        color: Qt.rgba(Theme.raised.r, Theme.raised.g, Theme.raised.b, 0.92)
        borderWidth: 1
        borderColor: Theme.cardBorder
        Accessible.role: Accessible.Grouping
        Accessible.name: figures.accessibleLabel

        Row {
            id: content
            x: 20
            y: 20
            width: card.width - 40
            height: card.height - 40
            spacing: 24

            Column {
                id: left
                width: 300
                spacing: 10

                Row {
                    spacing: 14
                    Item {
                        // The ring towards the next milestone.
                        objectName: "milestoneRing"
                        width: 64
                        height: 64
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.ignored: true
                        Shape {
                            anchors.fill: parent
                            ShapePath {
                                strokeColor: Theme.neutralTint
                                strokeWidth: 7
                                fillColor: "transparent"
                                capStyle: ShapePath.FlatCap
                                PathAngleArc { centerX: 32; centerY: 32; radiusX: 28.5; radiusY: 28.5; startAngle: 0; sweepAngle: 360 }
                            }
                            ShapePath {
                                strokeColor: Theme.accentSolid
                                strokeWidth: 7
                                fillColor: "transparent"
                                capStyle: ShapePath.RoundCap
                                PathAngleArc {
                                    centerX: 32; centerY: 32; radiusX: 28.5; radiusY: 28.5
                                    startAngle: -90
                                    sweepAngle: 360 * Math.max(figures.ringProgress, 0.001)
                                }
                            }
                        }
                        SymbolIcon {
                            id: leaf
                            anchors.centerIn: parent
                            name: figures.hasSavings ? "leaf.fill" : "leaf"
                            size: 24
                            weight: "medium"
                            color: Theme.accent
                            SequentialAnimation {
                                id: leafBounce
                                NumberAnimation { target: leaf; property: "scale"; to: 1.2; duration: 160; easing.type: Easing.OutQuad }
                                NumberAnimation { target: leaf; property: "scale"; to: 1; duration: 340; easing.type: Easing.OutBounce }
                            }
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            text: qsTr("Insgesamt freigegeben")
                            font: Typography.font("caption", true)
                            color: Theme.secondaryText
                            textFormat: Text.PlainText
                        }
                        Text {
                            objectName: "savingsNumber"
                            width: 300 - 64 - 14
                            text: figures.number
                            font: Typography.font("largeTitle", true)
                            color: Theme.accent
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Math.round(font.pixelSize * 0.6)
                            textFormat: Text.PlainText
                        }
                    }
                }

                Text {
                    objectName: "savingsSubline"
                    width: parent.width
                    text: figures.subline
                    font: Typography.font("caption")
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }

                Item {
                    // Where the split by source stands in the wide card.
                    id: wideLegendSlot
                    visible: figures.hasSavings && !panel.compact
                    width: legend.width
                    height: legend.height
                }

                Grid {
                    id: legend
                    visible: figures.hasSavings
                    parent: panel.compact ? compactLegendSlot : wideLegendSlot
                    columns: panel.compact ? 3 : 1
                    columnSpacing: 16
                    rowSpacing: 6
                    topPadding: panel.compact ? 0 : 2
                    Repeater {
                        model: figures.legend
                        Row {
                            required property var modelData
                            objectName: "savingsLegend"
                            spacing: 6
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.title + ", " + modelData.amount
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 9
                                height: 9
                                radius: 4.5
                                color: panel.sourceColor(modelData.source)
                            }
                            Column {
                                Text {
                                    text: modelData.title
                                    font: Typography.font("caption2")
                                    color: Theme.secondaryText
                                    textFormat: Text.PlainText
                                }
                                Text {
                                    text: modelData.amount
                                    font: Typography.font("caption", true)
                                    color: Theme.ink
                                    textFormat: Text.PlainText
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 6 }

                SecondaryButton {
                    id: details
                    objectName: "savingsDetails"
                    visible: figures.hasSavings
                    size: "compact"
                    text: qsTr("Einzelheiten")
                    onClicked: {
                        historyLoader.active = true
                        const history = historyLoader.item
                        // Below the button where the window has room, else above it.
                        const at = details.mapToItem(null, 0, 0)
                        const below = at.y + details.height + 6
                        history.x = at.x
                        history.y = below + history.implicitHeight + history.margins <= details.Window.height
                                ? below : at.y - history.implicitHeight - 6
                        history.open()
                    }
                    // Made on the first click: a row per recorded entry is
                    // no work for the window's first frame.
                    Loader {
                        id: historyLoader
                        active: false
                        sourceComponent: SavingsHistory {
                            objectName: "savingsHistory"
                            parent: Overlay.overlay
                            model: figures
                            sourceColor: panel.sourceColor
                        }
                    }
                }
            }

            Column {
                visible: figures.hasSavings
                width: content.width - left.width - content.spacing
                height: content.height
                spacing: 8
                Item {
                    id: chartHeader
                    width: parent.width
                    height: Math.max(chartCaption.height, compactLegendSlot.height)
                    Text {
                        id: chartCaption
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        text: qsTr("Die letzten sechs Monate")
                        font: Typography.font("caption", true)
                        color: Theme.secondaryText
                        textFormat: Text.PlainText
                    }
                    Item {
                        // Where the split by source stands in the compact card.
                        id: compactLegendSlot
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        visible: panel.compact
                        width: panel.compact ? legend.width : 0
                        height: panel.compact ? legend.height : 0
                    }
                }
                // By its address, once the window has drawn, and made between
                // frames: Qt Charts is the heaviest import of the app, and the
                // card stands whole without its bars for the moment they take.
                Loader {
                    id: chart
                    objectName: "savingsChart"
                    width: parent.width
                    height: Math.max(110, parent.height - chartHeader.height - parent.spacing)
                    asynchronous: true
                    active: figures.hasSavings && panel.windowHasDrawn
                    source: "qrc:/qt-project.org/imports/Quorvel/Screens/Dashboard/SavingsChart.qml"
                    Binding { target: chart.item; property: "model"; value: figures; when: chart.status === Loader.Ready }
                    Binding { target: chart.item; property: "cleanupColor"; value: panel.cleanupColor; when: chart.status === Loader.Ready }
                    Binding { target: chart.item; property: "purgeableColor"; value: panel.purgeableColor; when: chart.status === Loader.Ready }
                    Binding { target: chart.item; property: "uninstallColor"; value: panel.uninstallColor; when: chart.status === Loader.Ready }
                }
            }
        }
    }

    Item {
        // The badge of a milestone just crossed, on the card's top edge.
        id: badgeHost
        readonly property bool shown: figures.milestoneText !== ""
        anchors.horizontalCenter: card.horizontalCenter
        y: -18
        width: badge.width
        height: badge.height
        visible: opacity > 0
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.00001
        Behavior on opacity { NumberAnimation { duration: 250 } }
        Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutBack } }
        onShownChanged: if (shown) popperBounce.restart()

        Rectangle {
            id: badge
            objectName: "milestoneBadge"
            width: badgeRow.implicitWidth + 32
            height: badgeRow.implicitHeight + 16
            radius: height / 2
            color: Theme.accentSolid
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.6)
            Tooltip.text: qsTr("Schließen")
            activeFocusOnTab: badgeHost.shown
            Keys.onSpacePressed: figures.dismissMilestone()
            Keys.onReturnPressed: figures.dismissMilestone()
            FocusRing { capsuleShape: true }
            Accessible.role: Accessible.Button
            Accessible.name: badgeText.text
            // A press by assistive technology does what a click does.
            Accessible.onPressAction: figures.dismissMilestone()
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 8
                SymbolIcon {
                    id: popper
                    anchors.verticalCenter: parent.verticalCenter
                    name: "party.popper.fill"
                    size: 14
                    color: "white"
                    SequentialAnimation {
                        id: popperBounce
                        NumberAnimation { target: popper; property: "scale"; to: 1.3; duration: 160; easing.type: Easing.OutQuad }
                        NumberAnimation { target: popper; property: "scale"; to: 1; duration: 340; easing.type: Easing.OutBounce }
                    }
                }
                Text {
                    id: badgeText
                    anchors.verticalCenter: parent.verticalCenter
                    text: figures.milestoneText
                    font: Typography.font("subheadline", true)
                    color: "white"
                    textFormat: Text.PlainText
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: figures.dismissMilestone()
            }
        }
    }
}
