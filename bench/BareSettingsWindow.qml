import QtQuick
import QtQuick.Window

// The reference for the settings benchmark: a window of the settings
// window's size whose sidebar lists the same nine pages as plain rows.
Window {
    id: window
    // {value, title} per page, as the settings sidebar lists them.
    property var tabs: []
    property string selected: "general"

    title: "Einstellungen"
    width: 820
    height: 740
    minimumWidth: 820
    maximumWidth: 820
    minimumHeight: 740
    maximumHeight: 740
    color: "#f4f4f6"

    Rectangle {
        width: 196
        height: parent.height
        color: "#e9e9ec"
        Column {
            x: 12
            y: 16
            width: 172
            spacing: 4
            Repeater {
                model: window.tabs
                Rectangle {
                    required property var modelData
                    width: 172
                    height: 40
                    radius: 10
                    color: window.selected === modelData.value ? "#d9e6fb" : "transparent"
                    Text {
                        x: 44
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.title
                        font.pixelSize: 13
                    }
                }
            }
        }
    }
}
