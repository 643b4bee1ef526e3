import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Settings

// The scrolling page of one settings tab: its sections, at most 700 points
// wide and centred, each a heading, a card of rows and an explanation. It
// takes a requested place on its page: scrolls there and lights it up.
Rectangle {
    id: frame
    objectName: isCurrent ? "settingsPage" : ""
    visible: isCurrent

    property alias tab: settingsModel.tab
    // The window is on screen.
    property bool shown: false
    // The page of the shown tab; the window's other page stays aside, hidden.
    property bool isCurrent: true
    readonly property bool isBuilt: wasShown || prepared
    readonly property alias model: settingsModel

    color: Theme.settingsPage

    // What a section or row that is about to go shows meanwhile.
    readonly property var emptySection: ({ header: "", rows: [], footer: "", headerAnchor: "", anchor: "",
                                           footerAction: null, badge: "", card: null, accordion: null })
    readonly property var emptyRow: ({ kind: "note", key: "", title: "", detail: "", value: null, enabled: true,
                                       options: [], tone: "", numeric: false, symbol: "", anchor: "" })

    SettingsPageModel {
        id: settingsModel
        shown: frame.shown
        prepared: frame.prepared
        window: frame.Window.window
    }

    SettingsJump {
        id: jump
        tab: settingsModel.tab
        shown: frame.shown
        onScrollTo: anchor => frame.scrollTo(anchor)
    }

    // The view that carries `anchor`: a card, a heading or a row.
    function anchorItem(anchor) {
        if (anchor.length === 0)
            return null
        for (let i = 0; i < sections.count; ++i) {
            const s = sections.itemAt(i)
            if (!s)
                continue
            if (s.own && s.own.anchorItem) {
                const own = s.own.anchorItem(anchor)
                if (own)
                    return own
            }
            if (s.modelData.anchor === anchor)
                return s.card
            if (s.modelData.headerAnchor === anchor)
                return s.header
            for (let j = 0; j < s.rowItems.count; ++j) {
                const r = s.rowItems.itemAt(j)
                if (r && r.modelData.anchor === anchor)
                    return r
            }
        }
        return null
    }

    // Centres the anchor's view; an anchor the page does not declare leaves
    // the page where it is.
    function scrollTo(anchor) {
        const item = anchorItem(anchor)
        if (!item)
            return
        const y = item.mapToItem(scroller.contentItem, 0, 0).y + item.height / 2 - scroller.height / 2
        scroll.to = Math.max(0, Math.min(y, scroller.contentHeight - scroller.height))
        scroll.restart()
    }

    // The sections are made once the page first shows, or is prepared
    // while hidden: a window made for another tab never builds the page it
    // starts on.
    property bool wasShown: false
    property bool prepared: false
    onShownChanged: {
        // A kept window shown again opens its page at the top, as a new one
        // would. Put there already as the window goes: the shell draws the
        // hidden window once, so that showing it again paints only what changed.
        if (wasShown) {
            scroll.stop()
            scroller.contentY = 0
        }
        if (shown)
            wasShown = true
    }

    // Another tab is another page: it opens at its top, and a requested
    // place is scrolled to from there.
    Connections {
        target: settingsModel
        function onTabChanged() {
            scroll.stop()
            scroller.contentY = 0
        }
    }

    // Over the page it asks for, inside the window beside the sidebar.
    ConfirmDialog { slot: settingsModel.dialog; parent: frame }
    SettingsRemovalSheet { id: removalSheet }

    NumberAnimation {
        id: scroll
        target: scroller
        property: "contentY"
        duration: KitEnvironment.reduceMotion ? 0 : 500
        easing.type: Easing.InOutQuad
    }

    DraggableScrollView {
        id: scroller
        objectName: frame.isCurrent ? "settingsScroller" : ""
        anchors.fill: parent
        // The focused control is brought into sight at once, not later by a glide to an anchor.
        onRevealingFocus: scroll.stop()
        Column {
            id: column
            width: Math.min(700, scroller.width) - 64
            x: (scroller.width - width) / 2
            topPadding: 26
            bottomPadding: 26
            spacing: 26
            // Counted, not the list itself: a change of the page updates the
            // sections and rows in place, so the control that has the focus
            // keeps it (a new list would make every delegate anew).
            Repeater {
                id: sections
                model: frame.isBuilt ? settingsModel.sections.length : 0
                Column {
                    id: section
                    required property int index
                    readonly property var modelData: settingsModel.sections[index] || frame.emptySection
                    readonly property alias card: card
                    readonly property alias header: header
                    readonly property alias rowItems: rowItems
                    readonly property alias own: ownSections.item
                    readonly property bool lit: modelData.anchor.length > 0
                                                && SettingsNavigator.highlighted === modelData.anchor
                    width: column.width
                    spacing: 8
                    readonly property var selfCard: modelData.card
                    Row {
                        visible: header.text.length > 0 || mark.active
                        x: 4
                        width: parent.width - 8
                        spacing: 8
                        // A heading that is the add-on's word mark.
                        Loader {
                            id: mark
                            active: section.modelData.headerMark === true
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: MavrixMark {
                                font: Typography.sized(13, true)
                                proColor: Theme.secondaryText
                            }
                        }
                        SectionHeader {
                            id: header
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - (badge.active ? badge.width + 8 : 0))
                            text: section.modelData.header
                            SettingsAnchorMarker { anchor: section.modelData.headerAnchor }
                        }
                        Loader {
                            id: badge
                            active: section.modelData.badge.length > 0
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: Badge {
                                text: section.modelData.badge
                                foreground: Theme.accent
                                background: Theme.accentTint
                            }
                        }
                    }
                    // Sections a page draws itself.
                    Loader {
                        id: ownSections
                        active: section.modelData.component === "devProfiles"
                        visible: active
                        width: parent.width
                        sourceComponent: SettingsDevProfiles { shown: frame.shown }
                    }
                    Loader {
                        active: !!section.selfCard
                        visible: active
                        width: parent.width
                        sourceComponent: SettingsSelfRemovalCard {
                            card: section.selfCard
                            onClicked: settingsModel.trigger(section.selfCard.key)
                        }
                    }
                    Item {
                        id: card
                        visible: section.modelData.rows.length > 0
                        width: parent.width
                        height: rows.implicitHeight
                        Squircle {
                            anchors.fill: parent
                            radius: 12
                            color: Theme.settingsCard
                            borderWidth: section.lit ? 2.5 : 1
                            borderColor: section.lit ? Theme.selectionLine : Theme.cardBorder
                            glowRadius: section.lit ? 8 : 0
                            glowColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, section.lit ? 0.35 : 0)
                            Behavior on borderWidth {
                                enabled: !KitEnvironment.reduceMotion
                                NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
                            }
                        }
                        Column {
                            id: rows
                            width: parent.width
                            Repeater {
                                id: rowItems
                                model: section.modelData.rows.length
                                SettingsRow {
                                    required property int index
                                    modelData: section.modelData.rows[index] || frame.emptyRow
                                    pageModel: settingsModel
                                    removalFlow: removalSheet.flow
                                }
                            }
                        }
                    }
                    Loader {
                        readonly property var accordion: section.modelData.accordion
                        active: !!accordion
                        visible: active
                        x: 4
                        width: parent.width - 8
                        sourceComponent: InfoAccordion {
                            readonly property var accordion: section.modelData.accordion
                            title: accordion ? accordion.title : ""
                            text: accordion ? accordion.text : ""
                        }
                    }
                    // Bound to the content: another item's `visible` is false
                    // while the page is hidden (made ahead, aside) and would
                    // keep the footer hidden when it shows.
                    Column {
                        visible: section.modelData.footer.length > 0 || !!section.modelData.footerAction
                        x: 4
                        width: parent.width - 8
                        spacing: 8
                        SectionText {
                            id: footerText
                            visible: text.length > 0
                            width: parent.width
                            text: section.modelData.footer
                        }
                        Loader {
                            id: footerButton
                            readonly property var footerAction: section.modelData.footerAction
                            active: !!footerAction
                            visible: active
                            sourceComponent: SecondaryButton {
                                size: "compact"
                                text: footerButton.footerAction ? footerButton.footerAction.title : ""
                                enabled: !!footerButton.footerAction && footerButton.footerAction.enabled
                                onClicked: settingsModel.trigger(footerButton.footerAction.key)
                            }
                        }
                    }
                }
            }
        }
    }
}
