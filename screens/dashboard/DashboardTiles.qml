import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Dashboard

// The dashboard's row of section tiles.
Item {
    id: box
    signal open(string section)

    Row {
        id: tiles
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 16
        // The five at once, never a row that fills in tile by tile.
        visible: tileRepeater.made === tileRepeater.count
        Repeater {
            id: tileRepeater
            property int made: 0
            onItemAdded: made++
            onItemRemoved: made--
            // One tile per section, made once: the figures change
            // in place, so hover and motion survive every refresh.
            model: 5
            DashboardTile {
                required property int index
                readonly property var figures: DashboardModel.tiles[index]
                objectName: "tile-" + section
                width: (tiles.width - tiles.spacing * 4) / 5
                height: Math.max(150, box.height)
                section: figures.section
                value: figures.value
                caption: figures.caption
                isBusy: figures.busy
                tone: section === "developer" ? Theme.devAccent : Theme.accent
                onClicked: box.open(section)
            }
        }
    }
}
