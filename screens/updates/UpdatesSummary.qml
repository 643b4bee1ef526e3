import QtQuick
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The summary header: the state of the last check and the schedule, and
// either "Jetzt prüfen" (Ctrl+R) or the progress of the running check.
Item {
    id: summary
    objectName: "updatesSummary"

    property UpdatesViewModel model
    property real buttonWidth: 132

    implicitHeight: Math.max(symbol.height, texts.implicitHeight, trailing.height) + 32

    Squircle {
        anchors.fill: parent
        radius: 14
        color: Theme.raised
        borderWidth: 1
        borderColor: Theme.cardBorder
    }

    SymbolIcon {
        id: symbol
        objectName: "summarySymbol"
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        name: summary.model.summarySymbol
        size: 34
        weight: "light"
        color: Theme[summary.model.summaryColor]
        Accessible.ignored: true
    }

    Column {
        id: texts
        anchors { left: symbol.right; leftMargin: 16; right: trailing.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 4
        KitText {
            objectName: "headline"
            width: parent.width
            text: summary.model.headline
            textStyle: "title2"
            bold: true
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
        KitText {
            objectName: "subline"
            width: parent.width
            text: summary.model.subline
            textStyle: "subheadline"
            color: Theme.secondaryText
            elide: Text.ElideRight
        }
    }

    Item {
        id: trailing
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        width: summary.model.isChecking ? 2 * summary.buttonWidth + 10 : checkButton.width
        height: summary.model.isChecking ? bar.implicitHeight : checkButton.height

        UpdateProgressBar {
            id: bar
            objectName: "checkProgress"
            visible: summary.model.isChecking
            width: parent.width
            fraction: summary.model.checkFraction
            label: summary.model.checkLabel
            barHeight: 8
        }
        ProminentButton {
            id: checkButton
            objectName: "checkButton"
            visible: !summary.model.isChecking
            size: "compact"
            fixedWidth: summary.buttonWidth
            text: qsTr("Jetzt prüfen")
            Tooltip.text: summary.model.checkTooltip
            onClicked: summary.model.check()
        }
        Shortcut {
            sequence: "Ctrl+R"
            enabled: !summary.model.isChecking
            onActivated: summary.model.check()
        }
    }
}
