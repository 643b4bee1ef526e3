import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Developer
import Quorvel.Screens.MenuBar

// The content of the menu-bar panel: the header with the version and the
// app's own update, the developer band (tiles, or the card of the running
// tool), and the command rows. Mouse and keyboard move one selection; the
// window hides itself on `dismiss`.
FocusScope {
    id: panel
    objectName: "menuBarPanel"

    required property MenuBarPanelModel model
    property string foundVersion
    property bool hasResult: false
    readonly property bool reduceMotion: KitEnvironment.reduceMotion
    // Changes animate only where they are seen: on the shown window, from the
    // first frame after it opened. Made ahead, taken up on opening or changed
    // while hidden, the panel stands at rest at once.
    property bool animates: false
    // The entry the keyboard moved to, −1 while the pointer leads or no key
    // was used: that entry holds the focus (keys it does not take come on to
    // the panel), so that a screen reader follows the selection. While the
    // card marks an answer or "Fertig", Return presses that: it holds the
    // focus instead.
    readonly property int keyFocus: model.viaTastatur && model.keyChoice < 0 ? model.selection : -1
    signal dismiss()

    Connections {
        target: panel.Window.window
        function onVisibleChanged() { panel.animates = false }
        function onFrameSwapped() { if (panel.Window.window.visible) panel.animates = true }
    }

    Binding { target: panel.model; property: "foundVersion"; value: panel.foundVersion }
    Binding { target: panel.model; property: "hasResult"; value: panel.hasResult }
    Connections {
        target: panel.model
        function onDismissRequested() { panel.dismiss() }
        function onTilesChanged() { panel.syncTiles() }
        function onEntriesChanged() { panel.syncTiles() }
    }

    // Each time the panel shows: the stored tiles, the keys, a clamped
    // selection. The grid takes up the model's changes as they come (the
    // stored tiles too), so an unchanged panel opens without work.
    function appear() {
        model.appear()
        forceActiveFocus()
    }

    // The grid's model follows the tiles by their ids, so that a tile that
    // comes, goes or moves animates alone; an unchanged tile is left alone.
    function syncTiles() {
        const want = model.tiles
        for (let i = tiles.count - 1; i >= 0; --i) {
            const key = tiles.get(i).key
            if (!want.some(t => t.key === key))
                tiles.remove(i)
        }
        for (let j = 0; j < want.length; ++j) {
            let found = -1
            for (let i = j; i < tiles.count; ++i) {
                if (tiles.get(i).key === want[j].key) { found = i; break }
            }
            if (found < 0) {
                tiles.insert(j, want[j])
            } else {
                if (found !== j)
                    tiles.move(found, j, 1)
                const have = tiles.get(j)
                const w = want[j]
                if (have.position !== w.position || have.symbol !== w.symbol || have.title !== w.title
                        || have.detail !== w.detail || have.enabled !== w.enabled)
                    tiles.set(j, w)
            }
        }
    }
    Component.onCompleted: syncTiles()

    width: 360
    implicitWidth: 360
    implicitHeight: column.implicitHeight
    focus: true
    Keys.onPressed: (event) => { if (panel.model.key(event.key)) event.accepted = true }

    ListModel { id: tiles }
    // Measures a tile's height for the grid's rows.
    PanelTile {
        id: probe
        visible: false
        Accessible.ignored: true
        width: 100
        entry: ({ symbol: "", title: "Ag", detail: "Ag", enabled: true })
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(Theme.paper.r, Theme.paper.g, Theme.paper.b, 0.82)
    }

    Column {
        id: column
        width: panel.width

        // Header: name, version, the app's own update.
        Item {
            objectName: "kopf"
            width: parent.width
            implicitHeight: 12 + Math.max(name.implicitHeight, state.implicitHeight) + 10
            Text {
                id: name
                x: 14
                y: 12
                text: "Quorvel"
                textFormat: Text.PlainText
                font: Typography.font("subheadline", true)
                color: Theme.ink
            }
            Text {
                x: name.x + name.implicitWidth + 8
                anchors.baseline: name.baseline
                text: panel.model.version
                textFormat: Text.PlainText
                font: Typography.font("caption2")
                color: Theme.secondaryText
            }
            Item {
                id: state
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.baseline: name.baseline
                implicitWidth: link.visible ? link.implicitWidth : build.implicitWidth
                implicitHeight: link.visible ? link.implicitHeight : build.implicitHeight
                width: implicitWidth
                height: implicitHeight
                baselineOffset: link.visible ? link.baselineOffset : build.baselineOffset
                Text {
                    id: build
                    visible: panel.model.foundVersion.length === 0
                    anchors.right: parent.right
                    text: panel.model.buildText
                    textFormat: Text.PlainText
                    font: Typography.font("caption")
                    color: Theme.secondaryText
                }
                TrayLink {
                    id: link
                    objectName: "updateLink"
                    visible: panel.model.foundVersion.length > 0
                    anchors.right: parent.right
                    title: panel.model.updateLinkTitle
                    onClicked: panel.model.updateLink()
                }
            }
        }

        // The developer band: its title line, then the grid or the card.
        Item {
            width: parent.width
            implicitHeight: band.implicitHeight + 12
            Column {
                id: band
                x: 14
                width: parent.width - 28
                spacing: 8

                Item {
                    width: parent.width
                    implicitHeight: Math.max(pill.implicitHeight, gearButton.implicitHeight)
                    MavrixPill {
                        id: pill
                        anchors.verticalCenter: parent.verticalCenter
                        opensMavrix: true
                    }
                    TrayGearButton {
                        id: gearButton
                        objectName: "gear"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        label: panel.model.gearLabel
                        onClicked: panel.model.gear()
                    }
                }

                Item {
                    id: stack
                    objectName: "devStack"
                    width: parent.width
                    readonly property real gridHeight: tiles.count > 0
                                                       ? Math.ceil(tiles.count / 3) * grid.cellHeight - 8 : 0
                    implicitHeight: panel.model.isActive ? card.implicitHeight : gridHeight
                    height: implicitHeight
                    Behavior on height {
                        enabled: panel.animates
                        NumberAnimation {
                            duration: panel.reduceMotion ? 200 : 350
                            easing.type: panel.reduceMotion ? Easing.InOutQuad : Easing.OutCubic
                        }
                    }
                    readonly property point origin: panel.model.ursprung

                    Materialize {
                        id: gridFace
                        objectName: "gridFace"
                        width: parent.width
                        height: stack.gridHeight
                        zoom: 0.96
                        anchor: stack.origin
                        blurs: !panel.reduceMotion
                        draussen: panel.model.isActive ? 1 : 0
                        Behavior on draussen {
                            enabled: panel.animates
                            NumberAnimation {
                                duration: panel.reduceMotion ? 200 : 350
                                easing.type: panel.reduceMotion ? Easing.InOutQuad : Easing.OutCubic
                            }
                        }

                        GridView {
                            id: grid
                            objectName: "devTiles"
                            // Each cell carries the 8 of spacing on its right, the last one too.
                            width: parent.width + 8
                            height: parent.height
                            interactive: false
                            // The panel's own keys move the selection.
                            keyNavigationEnabled: false
                            // The keyboard's selection is the focus, so that a
                            // screen reader says where it went.
                            focus: panel.keyFocus >= 0 && panel.keyFocus < panel.model.tileCount
                            cellWidth: width / 3
                            cellHeight: Math.ceil(probe.implicitHeight) + 8
                            model: tiles
                            delegate: Materialize {
                                id: cell
                                required property var model
                                required property int index
                                objectName: "tile:" + model.key
                                width: grid.cellWidth - 8
                                height: grid.cellHeight - 8
                                zoom: panel.reduceMotion ? 1 : 0.85
                                blurs: !panel.reduceMotion
                                PanelTile {
                                    anchors.fill: parent
                                    focus: panel.keyFocus === cell.model.position
                                    entry: cell.model
                                    tone: Theme.devAccent
                                    isSelected: panel.model.highlighted === cell.model.position
                                    reduceMotion: panel.reduceMotion
                                    onHover: (inside) => panel.model.zeiger(cell.model.position, inside)
                                    onActivated: panel.model.run(cell.model.position)
                                }
                            }
                            add: Transition {
                                enabled: panel.animates
                                NumberAnimation {
                                    property: "draussen"; from: 1; to: 0
                                    duration: panel.reduceMotion ? 200 : 400
                                    easing.type: panel.reduceMotion ? Easing.InOutQuad : Easing.OutCubic
                                }
                            }
                            remove: Transition {
                                enabled: panel.animates
                                NumberAnimation {
                                    property: "draussen"; to: 1
                                    duration: panel.reduceMotion ? 200 : 400
                                    easing.type: panel.reduceMotion ? Easing.InOutQuad : Easing.OutCubic
                                }
                            }
                            displaced: Transition {
                                enabled: panel.animates
                                NumberAnimation {
                                    properties: "x,y"
                                    duration: panel.reduceMotion ? 200 : 400
                                    easing.type: panel.reduceMotion ? Easing.InOutQuad : Easing.OutBack
                                    easing.overshoot: 0.6
                                }
                            }
                            move: displaced
                        }
                    }

                    Materialize {
                        id: cardFace
                        objectName: "cardFace"
                        width: parent.width
                        height: card.implicitHeight
                        zoom: 0.9
                        anchor: stack.origin
                        blurs: !panel.reduceMotion
                        draussen: panel.model.isActive ? 0 : 1
                        Behavior on draussen {
                            enabled: panel.animates
                            NumberAnimation {
                                duration: panel.reduceMotion ? 200 : 350
                                easing.type: panel.reduceMotion ? Easing.InOutQuad : Easing.OutCubic
                            }
                        }
                        DevProcessCard {
                            id: card
                            width: parent.width
                            compact: true
                            keyChoice: panel.model.keyChoice
                            choiceTakesFocus: panel.model.keyChoice >= 0
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.divider
        }

        Column {
            objectName: "rows"
            width: parent.width
            topPadding: 6
            bottomPadding: 6
            Repeater {
                model: panel.model.rows
                PanelRow {
                    required property var modelData
                    width: panel.width
                    focus: panel.keyFocus === modelData.position
                    objectName: "row:" + modelData.symbol
                    entry: modelData
                    isSelected: panel.model.rowHighlight === modelData.position
                    onHover: (inside) => panel.model.zeiger(modelData.position, inside)
                    onActivated: panel.model.run(modelData.position)
                }
            }
        }
    }
}
