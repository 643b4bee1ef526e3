import QtQuick
import QtQuick.Layouts
import Quorvel.Kit

// A titled group of CardRows on a raised card, with an optional control at
// the heading's trailing end and an optional footer. Without rows it draws
// nothing at all.
Item {
    id: section

    property string title
    property string footer
    // Items at the heading's trailing end.
    property alias trailing: trailingRow.data
    default property alias rows: rowsColumn.data

    readonly property bool hasRows: {
        const items = rowsColumn.children
        for (let i = 0; i < items.length; ++i)
            if (items[i].isCardRow === true && items[i].visible)
                return true
        return false
    }

    implicitWidth: hasRows ? column.implicitWidth : 0
    implicitHeight: hasRows ? column.implicitHeight : 0

    ColumnLayout {
        id: column
        width: section.width
        spacing: 8
        // Hidden by opacity, so the rows keep their own visibility.
        opacity: section.hasRows ? 1 : 0
        enabled: section.hasRows

        // Heading and footer go with the rows: faded out alone, they would
        // still be read.
        RowLayout {
            visible: section.title.length > 0 && section.hasRows
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 8
            SectionHeader {
                text: section.title
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
            Row {
                id: trailingRow
                spacing: 8
                Layout.alignment: Qt.AlignVCenter
            }
        }

        Item {
            Layout.fillWidth: true
            implicitWidth: rowsColumn.implicitWidth
            implicitHeight: rowsColumn.implicitHeight

            Squircle {
                anchors.fill: parent
                radius: 14
                color: Theme.raised
                borderWidth: 1
                borderColor: Theme.cardBorder
            }
            // The card's own width, not the one the layout hands down: a
            // Column skips rows of width 0, so rows made before the first
            // layout pass left the card without height, and a layout of
            // height 0 never lays out again.
            Column {
                id: rowsColumn
                width: section.width
            }
        }

        SectionText {
            visible: section.footer.length > 0 && section.hasRows
            text: section.footer
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
        }
    }
}
