import QtQuick
import QtCharts
import Quorvel.Kit
import Quorvel.Screens.Dashboard

// The space freed in each of the last six months, stacked by source; the
// bars grow with the panel's count-up against a fixed scale.
ChartView {
    id: chart
    property var model
    property color cleanupColor
    property color purgeableColor
    property color uninstallColor

    implicitHeight: 110
    antialiasing: true
    // Labels drawn onto a see-through chart lose their edges on a dark card,
    // so there the chart takes the card's colour.
    backgroundColor: Theme.isDark ? Theme.raised : "transparent"
    plotAreaColor: backgroundColor
    backgroundRoundness: 0
    legend.visible: false
    localizeNumbers: true
    margins { top: 4; bottom: 0; left: 0; right: 0 }
    Accessible.name: qsTr("Verlauf der letzten sechs Monate")

    readonly property font axisFont: Typography.font("caption2")

    StackedBarSeries {
        id: series
        barWidth: 0.55
        axisX: BarCategoryAxis {
            categories: chart.model ? chart.model.monthLabels : []
            titleText: qsTr("Monat")
            titleVisible: false
            gridVisible: false
            lineVisible: false
            labelsColor: Theme.secondaryText
            labelsFont: chart.axisFont
        }
        axisY: ValueAxis {
            min: 0
            max: chart.model ? chart.model.scaleTop : 0.1
            tickType: ValueAxis.TicksDynamic
            tickAnchor: 0
            tickInterval: chart.model ? chart.model.tickInterval : 0.1
            labelFormat: chart.model ? chart.model.axisLabelFormat : "%.1f"
            titleText: qsTr("Freigegeben (GB)")
            titleVisible: false
            lineVisible: false
            gridLineColor: Theme.divider
            labelsColor: Theme.secondaryText
            labelsFont: chart.axisFont
        }
        BarSet {
            label: chart.model ? chart.model.legend[0].title : ""
            values: chart.model ? chart.model.bars[0] : []
            color: chart.cleanupColor
            borderColor: "transparent"
            borderWidth: 0
        }
        BarSet {
            label: chart.model ? chart.model.legend[1].title : ""
            values: chart.model ? chart.model.bars[1] : []
            color: chart.purgeableColor
            borderColor: "transparent"
            borderWidth: 0
        }
        BarSet {
            label: chart.model ? chart.model.legend[2].title : ""
            values: chart.model ? chart.model.bars[2] : []
            color: chart.uninstallColor
            borderColor: "transparent"
            borderWidth: 0
        }
    }
}
