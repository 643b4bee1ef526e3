import QtQuick
import QtQuick.Controls
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The available updates: the header with the count, the arrangement switch
// and the kind filter, then one card by name, one card per kind, or the hint
// that the filter hides everything.
Column {
    id: section
    objectName: "availableSection"

    property UpdatesViewModel model

    spacing: KitEnvironment.compact ? 12 : 18

    Item {
        width: parent.width
        height: Math.max(header.implicitHeight, arrangementSwitch.implicitHeight, filter.implicitHeight)

        SectionHeader {
            id: header
            objectName: "availableHeader"
            anchors { left: parent.left; leftMargin: 4; right: arrangementSwitch.left; rightMargin: 14; verticalCenter: parent.verticalCenter }
            text: section.model.availableHeader
        }
        PelkamSwitch {
            id: arrangementSwitch
            objectName: "arrangementSwitch"
            anchors { right: filter.left; rightMargin: 14; verticalCenter: parent.verticalCenter }
            options: UpdateVocabulary.arrangements().map(raw => ({ value: raw, title: UpdateVocabulary.arrangementTitle(raw) }))
            selection: section.model.arrangement
            Tooltip.text: qsTr("Alle Updates alphabetisch oder in Unterrubriken nach Update-Art")
            onPicked: value => section.model.setArrangement(value)
        }
        ComboBox {
            id: filter
            objectName: "kindFilter"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            model: section.model.kindEntries
            textRole: "title"
            valueRole: "value"
            currentIndex: indexOfValue(section.model.kindFilter)
            displayText: currentIndex >= 0 ? currentText : qsTr("Zeigen")
            implicitContentWidthPolicy: ComboBox.WidestText
            font: Typography.font("caption", true)
            palette.button: Theme.raised
            palette.buttonText: Theme.ink
            palette.text: Theme.ink
            palette.window: Theme.raised
            palette.windowText: Theme.ink
            palette.base: Theme.raised
            palette.mid: Theme.cardBorder
            palette.highlight: Theme.selectionFill
            palette.highlightedText: Theme.ink
            Tooltip.text: qsTr("Nur eine Update-Art zeigen")
            Accessible.name: qsTr("Zeigen")
            onActivated: index => section.model.setKindFilter(valueAt(index))
        }
    }

    HintBox {
        objectName: "filterHint"
        visible: section.model.filterHidesAll
        width: parent.width
        tone: "hint"
        text: qsTr("Für diese Update-Art gibt es gerade nichts.")
        SecondaryButton {
            objectName: "showAllButton"
            size: "compact"
            text: qsTr("Alle zeigen")
            onClicked: section.model.setKindFilter("all")
        }
    }

    CardSection {
        objectName: "byNameCard"
        visible: section.model.arrangement === "byName" && !section.model.filterHidesAll
        width: parent.width
        Repeater {
            model: section.model.arrangement === "byName" ? section.model.available : null
            AvailableRowSlot {
                width: parent ? parent.width : 0
                view: section.model
            }
        }
    }

    Repeater {
        model: section.model.arrangement === "byKind" ? section.model.kindCards : []
        CardSection {
            required property var modelData
            objectName: "kindCard_" + modelData.kind
            width: section.width
            title: modelData.title
            trailing: KitText {
                text: modelData.explanation
                textStyle: "caption"
                color: Theme.secondaryText
                elide: Text.ElideRight
                width: Math.min(implicitWidth, section.width * 0.6)
            }
            Repeater {
                model: modelData.rows
                AvailableRowSlot {
                    width: parent ? parent.width : 0
                    view: section.model
                }
            }
        }
    }
}
