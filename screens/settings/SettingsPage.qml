import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Settings

// The scrolling page of one settings tab: its sections, at most 700 points
// wide and centred, each a heading, a card of rows and an explanation.
Rectangle {
    id: frame

    property alias tab: settingsModel.tab
    readonly property alias model: settingsModel

    color: Theme.settingsPage

    SettingsPageModel { id: settingsModel }

    DraggableScrollView {
        id: scroller
        objectName: "settingsScroller"
        anchors.fill: parent
        Column {
            id: column
            width: Math.min(700, scroller.width) - 64
            x: (scroller.width - width) / 2
            topPadding: 26
            bottomPadding: 26
            spacing: 26
            Repeater {
                model: settingsModel.sections
                Column {
                    id: section
                    required property var modelData
                    width: column.width
                    spacing: 8
                    SectionHeader {
                        visible: text.length > 0
                        x: 4
                        width: parent.width - 8
                        text: section.modelData.header
                    }
                    Item {
                        width: parent.width
                        height: rows.implicitHeight
                        Squircle {
                            anchors.fill: parent
                            radius: 14
                            color: Theme.raised
                            borderWidth: 1
                            borderColor: Theme.cardBorder
                        }
                        Column {
                            id: rows
                            width: parent.width
                            Repeater {
                                model: section.modelData.rows
                                SettingsRow { pageModel: settingsModel }
                            }
                        }
                    }
                    SectionText {
                        visible: text.length > 0
                        x: 4
                        width: parent.width - 8
                        text: section.modelData.footer
                    }
                }
            }
        }
    }
}
