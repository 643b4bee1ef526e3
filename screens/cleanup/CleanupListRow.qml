import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Cleanup

// One row of the category block: a section's header line, a slice of its
// card (state line or finding), the card's footer, or the developer heading.
// Cards are drawn slice by slice, so a long card never exists whole.
Item {
    id: row

    required property Item screen
    required property int index
    required property int kind
    required property string category
    required property bool developer
    required property string title
    required property string detail
    required property string path
    required property string displayPath
    required property string sizeText
    required property string status
    required property string statusLabel
    required property string reason
    required property bool selected
    required property bool selectable
    required property bool firstInCard
    required property bool lastInCard
    required property string symbol
    required property int checkState
    required property int selectedCount
    required property int selectableCount
    required property int lineState
    required property string stateText
    required property string explanation

    // CleanupRowModel::Kind, in its order.
    enum Kind { SectionHeader, StateLine, Finding, CardFooter, DevHeading }
    readonly property CleanupViewModel vm: screen.model
    readonly property real pad: screen.pad
    readonly property bool compact: screen.compact
    readonly property bool lit: vm.justActivated === category && kind !== CleanupListRow.DevHeading

    implicitHeight: kind === CleanupListRow.Finding ? findingRow.implicitHeight
                  : loader.item ? loader.item.implicitHeight : 0

    // Made, reused or moved: while assistive technology reads the screen,
    // the list's children are put in page order at once (Tab itself has them
    // put in order right before each press). A row kept in the pool for
    // reuse is hidden, so that neither Tab nor assistive technology finds its
    // stale controls.
    property bool pooled: false
    visible: !pooled
    Component.onCompleted: screen.orderTabsLater()
    onYChanged: screen.orderTabsLater()
    ListView.onPooled: pooled = true
    ListView.onReused: {
        pooled = false
        screen.orderTabsLater()
    }

    // The tint behind a section switched on a moment ago, slice by slice:
    // rounded above its header and below its footer, straight between. Made
    // only while it shows.
    Loader {
        id: tint
        readonly property bool atTop: row.kind === CleanupListRow.SectionHeader
        readonly property bool atBottom: row.kind === CleanupListRow.CardFooter
        x: row.pad - 6
        y: atTop ? row.screen.gap - 6 : 0
        width: row.width - row.pad * 2 + 12
        height: row.height - y + (atBottom ? 6 : 0)
        opacity: row.lit ? 1 : 0
        active: opacity > 0
        visible: active
        Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
        sourceComponent: Item {
            clip: true
            Squircle {
                y: tint.atTop ? 0 : -20
                width: parent.width
                height: parent.height - y + (tint.atBottom ? 0 : 20)
                radius: 16
                color: Theme.accentTint
            }
        }
    }

    // The other kinds of row, made only for them; a finding is drawn below
    // without a loader of its own.
    Loader {
        id: loader
        width: row.width
        active: row.kind !== CleanupListRow.Finding
        visible: active
        // Nothing of a row reaches past it; a clipping item also lets a
        // press or hover skip the items of every row not under the pointer
        // (Qt Quick walks every visible item otherwise).
        clip: true
        sourceComponent: [sectionHeader, stateLine, null, cardFooter, devHeading][row.kind]
    }

    Component {
        id: sectionHeader
        Item {
            objectName: "sectionHeader"
            implicitHeight: row.screen.gap + line.height + 8
            Item {
                id: line
                x: row.pad + 15
                y: row.screen.gap
                width: row.width - row.pad * 2 - 30
                height: Math.max(box.implicitHeight, power.implicitHeight, size.implicitHeight)

                CleanupSelectBox {
                    id: box
                    objectName: "sectionBox"
                    anchors.verticalCenter: parent.verticalCenter
                    total: row.selectableCount
                    ticked: row.selectedCount
                    Tooltip.text: qsTr("Alle auswählbaren Einträge in diesem Bereich an- oder abwählen")
                    // The category's own name is its switch's.
                    Accessible.name: qsTr("Alle Einträge in „%1“").arg(row.title)
                    onSetAll: value => row.vm.setAll(row.category, value)
                    SectionHeader {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.title
                    }
                }
                MavrixPill {
                    id: pill
                    visible: row.developer
                    accessibleContext: row.title
                    x: box.x + box.implicitWidth + 7
                    anchors.verticalCenter: parent.verticalCenter
                    opensMavrix: true
                }
                KitText {
                    id: size
                    objectName: "sectionSize"
                    anchors { right: power.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    text: row.sizeText
                    textStyle: "caption"
                    bold: true
                    color: Theme.secondaryText
                }
                PowerSwitch {
                    id: power
                    objectName: "sectionSwitch"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    isOn: true
                    enabled: !row.vm.isCleaning
                    // Named by what it switches; its state says on or off,
                    // the tooltip what a click does.
                    Accessible.name: row.title
                    Tooltip.text: qsTr("Aktiv (1) – klicken zum Deaktivieren (0): „%1“ wird nicht mehr untersucht und steht danach unter „Weitere Bereiche“, wo er sich jederzeit wieder aktivieren lässt.").arg(row.title)
                    onClicked: row.vm.deactivate(row.category)
                }
            }
        }
    }

    // A slice of the card: the card's border and fill, rounded at its first
    // and last slice, a divider below every slice but the last.
    component SliceFrame: CardSlice {
        id: slice
        default property alias content: holder.data
        // What the slice shows, at its place inside the card.
        property alias holder: holder
        readonly property real vPad: row.compact ? 4 : 7
        readonly property real minHeight: row.compact ? 26 : 32
        readonly property bool rounded: row.firstInCard || row.lastInCard
        property real contentHeight: 0
        implicitHeight: Math.max(minHeight, contentHeight) + vPad * 2 + (row.lastInCard ? 0 : 1)
        cardX: row.pad
        cardWidth: row.width - row.pad * 2
        // The straight slices between a card's ends are plain rectangles,
        // which cost no painted image per row.
        fills: !rounded
        divider: !row.lastInCard
        color: Theme.raised
        borderColor: Theme.cardBorder
        dividerColor: Theme.divider
        // A rounded end: the card's shape cut to the slice, below its divider.
        Loader {
            z: -1
            active: slice.rounded
            visible: active
            x: row.pad
            width: row.width - row.pad * 2
            height: slice.height
            clip: true
            sourceComponent: Item {
                Squircle {
                    y: row.firstInCard ? 0 : -20
                    width: parent.width
                    height: parent.height - y + (row.lastInCard ? 0 : 20)
                    radius: 14
                    color: Theme.raised
                    borderWidth: 1
                    borderColor: Theme.cardBorder
                }
            }
        }
        Item {
            id: holder
            x: row.pad + 14
            y: slice.vPad
            width: row.width - row.pad * 2 - 28
            height: Math.max(slice.minHeight, slice.contentHeight)
        }
    }

    Component {
        id: stateLine
        SliceFrame {
            objectName: "stateLine"
            contentHeight: stateText.implicitHeight
            SpinningSymbol {
                id: spinner
                visible: row.lineState !== 2
                width: 22
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.triangle.2.circlepath"
                size: 12
                isActive: visible
                color: Theme.secondaryText
            }
            SymbolIcon {
                visible: row.lineState === 2
                width: 22
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle"
                size: 14
                color: Theme.successText
            }
            KitText {
                id: stateText
                x: 32
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                text: row.stateText
                textStyle: "subheadline"
                color: Theme.secondaryText
                elide: Text.ElideRight
            }
        }
    }

    // A finding, the row of nearly every row: made with the row and kept
    // through its reuses, without a loader. Its controls sit in fixed
    // columns: no positioner to run when a reused row gets new texts.
    SliceFrame {
        id: findingRow
        objectName: "findingRow"
        visible: row.kind === CleanupListRow.Finding
        width: row.width
        height: implicitHeight
        contentHeight: texts.implicitHeight

        Accessible.role: Accessible.ListItem
        Accessible.name: row.title
        Accessible.description: row.reason
        // The row of a heading or a footer keeps its hidden finding row, and
        // a row kept for reuse the finding of an older scan: neither it nor
        // its labels are read (ignored, the row would hand them on).
        readonly property bool heard: visible
        Accessible.ignored: !visible
        // A press by assistive technology flips the tick as a click on the row does.
        Accessible.onPressAction: row.vm.toggle(row.index)

        // Blocked and info-only findings fade to 75 %; the card behind them
        // does not. Their colours are mixed with the card's instead of the
        // row taking an opacity: text drawn at an opacity takes the slow path
        // of the software renderer, glyph by glyph (the kit's button and
        // box keep one).
        readonly property bool fades: !row.selectable
        function faded(c) {
            return fades ? Qt.tint(Theme.raised, Qt.rgba(c.r, c.g, c.b, c.a * 0.75)) : c
        }

        readonly property real sizeX: holder.width - row.vm.sizeColumn
        readonly property real badgeX: sizeX - 12 - row.vm.statusColumn
        readonly property real buttonX: badgeX - 12 - row.vm.buttonColumn

        TapHandler {
            objectName: "rowTap"
            onTapped: row.vm.toggle(row.index)
        }

        KitCheckBox {
            id: check
            objectName: "findingBox"
            anchors.verticalCenter: parent.verticalCenter
            checkState: row.selected ? Qt.Checked : Qt.Unchecked
            nextCheckState: function() { return checkState }
            enabled: row.selectable
            // The kit's dimming of a disabled box, and the row's.
            opacity: findingRow.fades ? 0.45 * 0.75 : 1
            Accessible.name: row.title
            onClicked: row.vm.toggle(row.index)
        }
        SymbolIcon {
            id: symbolIcon
            x: check.width + 10
            width: 22
            anchors.verticalCenter: parent.verticalCenter
            name: row.symbol
            size: 13
            color: findingRow.faded(Theme.secondaryText)
        }
        Column {
            id: texts
            x: symbolIcon.x + symbolIcon.width + 10
            width: findingRow.buttonX - 8 - x
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            KitText {
                objectName: "findingTitle"
                width: parent.width
                text: row.title
                Accessible.ignored: text.length === 0 || !findingRow.heard
                textStyle: "body"
                bold: true
                color: findingRow.faded(Theme.ink)
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            KitText {
                objectName: "findingDetail"
                width: parent.width
                visible: text.length > 0
                text: row.detail
                Accessible.ignored: text.length === 0 || !findingRow.heard
                textStyle: "caption"
                color: findingRow.faded(Theme.secondaryText)
                // A sentence: it wraps in the compact window rather than
                // losing its middle; in the regular one a row is one line of
                // it, all rows alike high.
                wrapMode: row.compact ? Text.Wrap : Text.NoWrap
                elide: row.compact ? Text.ElideRight : Text.ElideMiddle
                maximumLineCount: row.compact ? 3 : 1
            }
        }
        SecondaryButton {
            objectName: "revealButton"
            x: findingRow.buttonX
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Im Finder zeigen")
            accessibleContext: row.title
            size: "compact"
            fixedWidth: row.vm.buttonColumn
            opacity: findingRow.fades ? 0.75 : 1
            Tooltip.text: row.displayPath
            onClicked: row.vm.reveal(row.path)
        }
        Badge {
            x: findingRow.badgeX
            anchors.verticalCenter: parent.verticalCenter
            text: row.statusLabel
            Accessible.ignored: text.length === 0 || !findingRow.heard
            fixedWidth: row.vm.statusColumn
            explanation: row.reason
            foreground: findingRow.faded(row.status === "safe" ? Theme.successText
                                       : row.status === "likely" ? Theme.hintText
                                       : row.status === "blocked" ? Theme.danger : Theme.badgeText)
            background: findingRow.faded(row.status === "safe" ? Theme.successTint
                                       : row.status === "likely" ? Theme.hintTint
                                       : row.status === "blocked" ? Theme.dangerTint : Theme.badgeFill)
        }
        KitText {
            x: findingRow.sizeX
            anchors.verticalCenter: parent.verticalCenter
            width: row.vm.sizeColumn
            horizontalAlignment: Text.AlignRight
            text: row.sizeText
            Accessible.ignored: text.length === 0 || !findingRow.heard
            textStyle: "caption"
            color: findingRow.faded(Theme.secondaryText)
            elide: Text.ElideLeft
        }
    }

    Component {
        id: cardFooter
        Item {
            objectName: "cardFooter"
            implicitHeight: 8 + footerText.implicitHeight
            SectionText {
                id: footerText
                x: row.pad + 4
                y: 8
                width: row.width - row.pad * 2 - 8
                text: row.explanation
            }
        }
    }

    Component {
        id: devHeading
        Item {
            objectName: "devHeading"
            implicitHeight: row.screen.gap + mark.implicitHeight
            Accessible.role: Accessible.Heading
            Accessible.name: "Mavrix"
            MavrixMark {
                id: mark
                x: row.pad + 4
                y: row.screen.gap
                font: Typography.font("caption", true)
                proColor: Theme.secondaryText
                active: true
            }
            Rectangle {
                x: mark.x + mark.implicitWidth + 8
                width: row.width - row.pad - 4 - x
                height: 1
                anchors.verticalCenter: mark.verticalCenter
                color: Theme.divider
            }
        }
    }
}
