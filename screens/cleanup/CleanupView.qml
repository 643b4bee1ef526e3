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
    id: page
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

    ReportsDetailArea { anchors.fill: parent; layout: page.layoutModel }
    WindowDragArea {}

    Component.onCompleted: {
        vm.appear(page.layoutModel)
        TabOrder.keep(list.contentItem)
    }
    Component.onDestruction: vm.disappear()

    // Keyboard: Tab goes through the controls as they stand on the page, top
    // to bottom (TabOrder puts the list's rows in that order right before
    // each Tab), and the list brings the one that takes the focus into sight.
    function arrangeTabs() { TabOrder.arrange(list.contentItem) }
    // While assistive technology reads the screen, at every change as well.
    function orderTabsLater() {
        if (TabOrder.assistiveTechnology)
            Qt.callLater(page.arrangeTabs)
    }
    readonly property Item focusedItem: Window.activeFocusItem
    // The focus is on a control of the list: the rows next to those in
    // sight are made ahead, so that Tab finds the next one. Told after the
    // focus change: making rows moves no focus while it moves.
    property bool focusInList: false
    onFocusedItemChanged: {
        revealFocused()
        Qt.callLater(page.followFocus)
    }
    function followFocus() { focusInList = isInList(focusedItem) }
    function isInList(item) {
        for (let i = item; i; i = i.parent) {
            if (i === list.contentItem)
                return true
        }
        return false
    }
    function revealFocused() {
        const item = focusedItem
        if (!isInList(item))
            return
        // Its focus ring reaches 3 points beyond it.
        const margin = page.gap
        const r = item.mapToItem(list.contentItem, 0, 0, item.width, item.height)
        let to = list.contentY
        if (r.y - margin < list.contentY)
            to = r.y - margin
        else if (r.y + r.height + margin > list.contentY + list.height)
            to = r.y + r.height + margin - list.height
        // Near the top, the top itself: the summary stands whole.
        if (to < list.topY() + page.pad + page.gap)
            to = list.topY()
        to = Math.max(list.topY(), Math.min(list.bottomY(), to))
        if (Math.abs(to - list.contentY) > 0.5) {
            list.scrollingTop = false
            list.scrollTo(to, 0)
        }
    }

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
        // Rows beyond the view are made ahead (400 points each way) only
        // while the focus is on the list, so that Tab finds the next one,
        // and while the list scrolls to a place it was asked for, so that
        // the place is laid out, not guessed. Rows made ahead are drawn into
        // every frame of a scroll though nobody sees them, and a jump makes
        // them all at once.
        property bool scrollsOnRequest: false
        cacheBuffer: page.focusInList || scrollsOnRequest ? 400 : 0
        model: vm.rows
        Binding { target: vm.rows; property: "view"; value: list }

        // The list keeps its first row in place when the header above it
        // grows (a report, the hint); at the top it stays at the top.
        property bool pinnedTop: true
        property bool measuring: false
        // A scroll to the top ends at the top even when the header grows on the way.
        property bool scrollingTop: false
        onOriginYChanged: {
            if (measuring)
                return
            if (scrollingTop && scroller.running) {
                scroller.stop()
                pinnedTop = true
            }
            // Only while its first row is laid out: rows of differing
            // heights (a detail that wraps) move the guessed origin as a jump
            // lays out a far place, and a pin then would pull the list back
            // to the top, laying out every row on the way.
            if (pinnedTop && (count === 0 || itemAtIndex(0) !== null))
                contentY = originY
        }
        onContentYChanged: if (!measuring) pinnedTop = contentY <= originY + 0.5

        header: CleanupHeader { width: list.width; screen: page }
        delegate: CleanupListRow { width: list.width; screen: page }
        footer: CleanupInactiveBlock { width: list.width; screen: page }
        onHeaderItemChanged: page.orderTabsLater()
        onFooterItemChanged: page.orderTabsLater()
        onCountChanged: page.orderTabsLater()
        onContentHeightChanged: page.orderTabsLater()

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => {
                const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 60
                list.scrollBy(-step)
            }
        }

        function topY() { return originY }
        function bottomY() { return Math.max(originY, originY + contentHeight - height) }
        // Wheel steps stop at the list's ends; targets of scroll requests are
        // positions the list laid out itself.
        function scrollBy(step) {
            scrollingTop = false
            scrollTo(Math.max(topY(), Math.min(bottomY(), contentY + step)), 0)
        }
        function scrollTo(to, duration) {
            scroller.stop()
            // Set first: moving the list may move its origin on the way.
            pinnedTop = to <= topY() + 0.5
            if (duration <= 0) {
                contentY = to
                return
            }
            scroller.from = contentY
            scroller.to = to
            scroller.duration = duration
            scroller.start()
        }
        // The target of a scroll request, found by the row (the list lays it
        // out itself). A target more than two views away is first jumped to
        // within a view of it, and only that last stretch glides: gliding
        // across thousands of rows would lay out each of them on the way.
        function targetOf(name, duration) {
            const from = contentY
            if (name === "top") {
                if (from - topY() > height * 2) {
                    measuring = true
                    positionViewAtBeginning()
                    if (duration > 0)
                        contentY = Math.min(bottomY(), topY() + height)
                    measuring = false
                }
                return topY()
            }
            const row = vm.rows.rowOf(name)
            if (name !== "weitere" && row < 0)
                return contentY
            measuring = true
            if (name === "weitere")
                positionViewAtEnd()
            else
                positionViewAtIndex(row, ListView.Beginning)
            // The footer's place is known once the list laid out its end.
            const to = name === "weitere" && footerItem ? Math.min(footerItem.y, bottomY()) : contentY
            // A jump stays where the list put the row (going back and
            // forth would leave it at a guessed place); a glide starts where
            // the list stood, or a view away from a far target.
            if (duration > 0 && Math.abs(to - from) <= height * 2)
                contentY = from
            else if (duration > 0)
                contentY = Math.max(topY(), Math.min(bottomY(), to > from ? to - height : to + height))
            measuring = false
            return to
        }

        NumberAnimation {
            id: scroller
            target: list
            property: "contentY"
            easing.type: Easing.InOutQuad
            onStopped: {
                if (list.scrollingTop)
                    list.contentY = list.originY
                list.scrollsOnRequest = false
            }
        }

        T.ScrollBar.vertical: PageScrollBar {}
    }

    Connections {
        target: vm
        function onScrollRequested(name, durationMs) {
            list.scrollsOnRequest = true
            list.scrollingTop = false
            const to = list.targetOf(name, durationMs)
            // (Stopping a glide under way ends its request.)
            list.scrollTo(to, durationMs)
            list.scrollingTop = name === "top"
            list.scrollsOnRequest = scroller.running
        }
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
