import QtQuick
import Quorvel.Kit

// Stand-in for the shared progress bar until it lands.
Column {
    id: bar
    property real fraction: 0
    property string label
    spacing: 5
    Row {
        width: bar.width
        KitText {
            width: parent.width - percent.width
            text: bar.label
            textStyle: "caption"
            color: Theme.secondaryText
            elide: Text.ElideRight
        }
        KitText {
            id: percent
            text: Math.max(1, Math.min(100, Math.floor(bar.fraction * 100))) + " %"
            textStyle: "caption"
            bold: true
            color: Theme.accent
        }
    }
    Rectangle {
        width: bar.width
        height: 8
        radius: 4
        color: Theme.neutralTint
        Rectangle {
            width: parent.width * bar.fraction
            height: parent.height
            radius: 4
            color: Theme.accentSolid
        }
    }
}
