import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// The "Bereinigen" section: summary, hint, report and column header above
// the category block, which is one list of rows (only those in sight exist),
// the inactive categories below it, and the action bar at the foot. The view
// model holds every text and rule; this file only lays out.
Rectangle {
    id: screen
    objectName: "cleanupView"

    readonly property CleanupViewModel model: vm
    readonly property bool compact: KitEnvironment.compact
    readonly property real gap: compact ? 12 : 18
    readonly property real pad: compact ? 14 : 20
    readonly property var layoutModel: typeof appLayout === "undefined" ? null : appLayout
    property alias list: list

    color: Theme.paper
    implicitWidth: 640
    implicitHeight: 560

    CleanupViewModel { id: vm }

    ReportsDetailArea { anchors.fill: parent; layout: screen.layoutModel }
    WindowDragArea {}

    Component.onCompleted: vm.appear(screen.layoutModel)
    Component.onDestruction: vm.disappear()

    Shortcut {
        objectName: "rescanShortcut"
        sequence: "Ctrl+R"
        enabled: vm.showsRescan
        onActivated: vm.rescan()
    }

    ListView {
        id: list
        objectName: "cleanupList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: divider.visible ? divider.top : parent.bottom }
        clip: true
        // Mouse drags never flick: the wheel and the scroll bar scroll, empty
        // space drags the window.
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 400
        model: vm.rows

        header: CleanupHeader { width: list.width; screen: screen }
        delegate: CleanupListRow { width: list.width; screen: screen }
        footer: CleanupInactiveBlock { width: list.width; screen: screen }

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => {
                const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 60
                list.scrollTo(list.contentY - step, 0)
            }
        }

        function topY() { return originY }
        function bottomY() { return Math.max(originY, originY + contentHeight - height) }
        function scrollTo(y, duration) {
            scroller.stop()
            const to = Math.max(topY(), Math.min(bottomY(), y))
            if (duration <= 0) {
                contentY = to
                return
            }
            scroller.from = contentY
            scroller.to = to
            scroller.duration = duration
            scroller.start()
        }
        function targetOf(name) {
            if (name === "top")
                return topY()
            if (name === "weitere")
                return footerItem ? footerItem.y : bottomY()
            const row = vm.rows.rowOf(name)
            if (row < 0)
                return contentY
            const from = contentY
            positionViewAtIndex(row, ListView.Beginning)
            const to = contentY
            contentY = from
            return to
        }

        NumberAnimation { id: scroller; target: list; property: "contentY"; easing.type: Easing.InOutQuad }

        T.ScrollBar.vertical: PageScrollBar {}
    }

    Connections {
        target: vm
        function onScrollRequested(name, durationMs) { list.scrollTo(list.targetOf(name), durationMs) }
    }

    Rectangle {
        id: divider
        visible: vm.showsCategories
        anchors { left: parent.left; right: parent.right; bottom: bar.top }
        height: 1
        color: Theme.divider
    }

    CleanupActionBar {
        id: bar
        visible: vm.showsCategories
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: visible ? implicitHeight : 0
        model: vm
    }

    ConfirmDialog { slot: vm.dialog }
}
