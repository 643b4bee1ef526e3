import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Dashboard

// The start page: the app's header, one live tile per section and the
// savings card; the window draws its backdrop behind it and the header bar.
Item {
    id: page
    signal open(string section)
    // At the foot of the page, below the scrolling content (the version line).
    property Component footer: null

    readonly property bool compact: KitEnvironment.compact

    // In view while it exists in a shown window: a main window closed into
    // the background leaves the page, and showing it again is a new visit.
    readonly property bool inView: Window.window !== null && Window.window.visible
    onInViewChanged: inView ? DashboardModel.appear() : DashboardModel.disappear()
    Component.onCompleted: if (inView) DashboardModel.appear()
    Component.onDestruction: DashboardModel.disappear()

    WindowDragArea {}
    MouseArea {
        // Takes the hover where no tile is, so that a tile the pointer left
        // is told so.
        anchors.fill: parent
        z: -1
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Flickable {
        id: scroller
        objectName: "dashboardScroller"
        // Scrolls only when the window is too short for the page; it ends
        // above the footer, so no card ever slides under the version line.
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footerSlot.top; bottomMargin: 6 }
        clip: true
        contentWidth: width
        contentHeight: stack.height + 14
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: stack
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 32; rightMargin: 32 }
            spacing: page.compact ? 14 : 20
            readonly property real contentWidth: Math.min(width, 1180)

            // The gap above the header gives way first when the window is
            // short, so the savings card is seen whole before anything scrolls.
            Item {
                width: 1
                readonly property real rest: header.height + tileBox.height + savings.height + 3 * stack.spacing + 14
                height: Math.max(page.compact ? 8 : 12, Math.min(page.compact ? 20 : 48, scroller.height - rest))
            }

            Row {
                id: header
                objectName: "dashboardHeader"
                anchors.horizontalCenter: parent.horizontalCenter
                width: stack.contentWidth
                spacing: 16
                QuorvelIcon { size: page.compact ? 56 : 72; anchors.verticalCenter: parent.verticalCenter }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        text: qsTr("Quorvel")
                        font: Typography.font("title", true)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        text: qsTr("Bereinigen, warten, aktuell halten, sauber entfernen – wähle einen Bereich.")
                        font: Typography.font("subheadline")
                        color: Theme.secondaryText
                        textFormat: Text.PlainText
                        width: Math.min(implicitWidth, stack.contentWidth - 100)
                        elide: Text.ElideRight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            // The tiles and the savings card come right after the window's
            // first frame, made between frames: the page's header stands at
            // once, and their places are kept, so nothing moves when they come.
            // Both by address: their files compile on the loader thread while
            // the window is made, not before it.
            Loader {
                id: tileBox
                anchors.horizontalCenter: parent.horizontalCenter
                width: stack.contentWidth
                height: page.compact ? 140 : 156
                asynchronous: true
                source: "DashboardTiles.qml"
                Connections {
                    target: tileBox.item
                    function onOpen(section) { page.open(section) }
                }
            }

            Loader {
                id: savings
                anchors.horizontalCenter: parent.horizontalCenter
                width: stack.contentWidth
                // Until it is made, the height the card takes with savings
                // (its usual state), so the header above stays where it is.
                height: item ? item.implicitHeight : 328
                asynchronous: true
                Component.onCompleted: setSource("SavingsPanel.qml", { objectName: "savingsPanel" })
            }
        }
    }

    Loader {
        id: footerSlot
        anchors { left: parent.left; bottom: parent.bottom; leftMargin: 18; bottomMargin: 14 }
        sourceComponent: page.footer
    }
}
