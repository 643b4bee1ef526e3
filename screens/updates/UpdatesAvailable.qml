import QtQuick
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
        KindFilter {
            id: filter
            objectName: "kindFilter"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            entries: section.model.kindEntries
            value: section.model.kindFilter
            Tooltip.text: qsTr("Nur eine Update-Art zeigen")
            onPicked: value => section.model.setKindFilter(value)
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
            id: kindCard
            required property var modelData
            objectName: "kindCard_" + modelData.kind
            width: section.width
            title: modelData.title
            // The explanation takes the room the title leaves (the heading's
            // padding and spacing are 4 + 4 and 8, and the layout rounds the
            // title up) and goes onto a second line where one is not enough.
            trailing: KitText {
                objectName: "kindExplanation"
                text: kindCard.modelData.explanation
                textStyle: "caption"
                color: Theme.secondaryText
                width: Math.min(implicitWidth, Math.max(0, kindCard.width - 17 - Math.ceil(titleMeasure.implicitWidth)))
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                SectionHeader {
                    id: titleMeasure
                    visible: false
                    text: kindCard.title
                }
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
