import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The head of the available updates: the header with the count, the
// arrangement switch and the kind filter, and the hint when the filter hides
// everything. The rows follow in the screen's list, in one card by name or
// one card per kind.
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
}
