import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// One application of the skipped card or a collapsible group: name and
// detail line, the middle download button and the trailing action in fixed
// columns. Bound to one row of the view model's list.
CardRow {
    id: row
    objectName: "compactRow"

    required property string id
    required property string name
    required property string section
    required property string detail
    required property string stateKind
    required property string stateText
    required property string tooltip
    required property string mechanismLabel
    required property string mechanismExplanation
    required property string middleKind
    required property string middleTitle
    required property string middleTooltip
    required property string trailingKind
    required property string trailingTitle
    required property string trailingTooltip
    required property bool trailingProminent
    required property bool stopsWatching
    property UpdatesViewModel view
    property bool reservesMiddle: false
    property real buttonWidth: 132

    Tooltip.text: tooltip

    Item {
        width: row.width - 28
        height: Math.max(texts.implicitHeight, controls.height)

        AppIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            url: row.id
            size: 22
        }
        Column {
            id: texts
            anchors { left: icon.right; leftMargin: 10; right: controls.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 2
            KitText { width: parent.width; text: row.name; textStyle: "subheadline"; bold: true; elide: Text.ElideRight }
            KitText {
                width: parent.width
                text: row.stateKind === "failed" || row.stateKind === "watching" ? row.stateText : row.detail
                textStyle: "caption"
                color: row.stateKind === "failed" ? Theme.danger : Theme.secondaryText
                elide: Text.ElideRight
            }
        }
        Row {
            id: controls
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 10
            Badge {
                anchors.verticalCenter: parent.verticalCenter
                text: row.section === "skipped" ? qsTr("Übersprungen") : row.mechanismLabel
                fixedWidth: row.buttonWidth
                explanation: row.mechanismExplanation
            }
            Item {
                visible: row.reservesMiddle || row.middleKind.length > 0
                width: row.buttonWidth
                height: middle.height
                SecondaryButton {
                    id: middle
                    visible: row.middleKind.length > 0
                    size: "compact"
                    fixedWidth: row.buttonWidth
                    text: row.middleTitle
                    Tooltip.text: row.middleTooltip
                    onClicked: row.middleKind === "directDownload" ? row.view.openDirectDownload(row.id)
                                                                    : row.view.openDownloadPage(row.id)
                }
            }
            SecondaryButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.stopsWatching && row.stateKind === "watching"
                size: "compact"
                fixedWidth: row.buttonWidth
                text: qsTr("Nicht beobachten")
                onClicked: row.view.stopWatching(row.id)
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                width: row.buttonWidth
                sourceComponent: row.trailingKind.length === 0 ? null : row.trailingProminent ? prominent : secondary
                Component {
                    id: prominent
                    ProminentButton {
                        size: "compact"
                        fixedWidth: row.buttonWidth
                        text: row.trailingTitle
                        Tooltip.text: row.trailingTooltip
                        onClicked: row.view.trailingAction(row.section, row.id)
                    }
                }
                Component {
                    id: secondary
                    SecondaryButton {
                        size: "compact"
                        fixedWidth: row.buttonWidth
                        text: row.trailingTitle
                        Tooltip.text: row.trailingTooltip
                        onClicked: row.view.trailingAction(row.section, row.id)
                    }
                }
            }
        }
    }
}
