import QtQuick
import QtQuick.Shapes
import Quorvel.Kit

// The tooltip bubble: the text in a rounded body with an arrow that points at
// the view. arrowX is the arrow tip measured from the left edge of the whole
// view, which carries a transparent margin of 20 on every side for the shadow;
// a plain bubble (no compositor to show through the margin) has neither.
// Sized by bindings alone, so that a bubble outside any window measures too.
Item {
    id: bubble

    property string text
    property real textWidth: 10
    property real arrowX: 0
    property bool arrowOnTop: true
    property bool plain: false

    readonly property real margin: plain ? 0 : 20
    readonly property real arrowWidth: 12
    readonly property real arrowHeight: 6
    // The arrow overlaps the body's border by 1.
    readonly property real arrowSpace: arrowHeight - 1

    implicitWidth: body.width + 2 * margin
    implicitHeight: body.height + arrowSpace + 2 * margin

    component Arrow: Shape {
        id: arrow
        property bool pointingUp: true
        readonly property real baseY: pointingUp ? height : 0
        readonly property real tipY: pointingUp ? 0 : height
        width: bubble.arrowWidth
        height: bubble.arrowHeight
        x: bubble.margin + Math.max(0, bubble.arrowX - bubble.margin - 6)
        antialiasing: true

        // Filled triangle: covers the body's border under its base.
        ShapePath {
            strokeColor: "transparent"
            fillColor: Theme.tooltipFill
            startX: 0; startY: arrow.baseY
            PathLine { x: arrow.width / 2; y: arrow.tipY }
            PathLine { x: arrow.width; y: arrow.baseY }
            PathLine { x: 0; y: arrow.baseY }
        }
        // The two slanted sides continue the outline; the base stays open.
        ShapePath {
            strokeColor: Theme.tooltipLine
            strokeWidth: 1
            fillColor: "transparent"
            joinStyle: ShapePath.MiterJoin
            capStyle: ShapePath.FlatCap
            startX: 0; startY: arrow.baseY
            PathLine { x: arrow.width / 2; y: arrow.tipY }
            PathLine { x: arrow.width; y: arrow.baseY }
        }
    }

    // One shadow under body and arrow: soft and light in the dark scheme,
    // darker and dropped by 5 in the light one.
    Squircle {
        visible: !bubble.plain
        x: body.x - bubble.margin
        y: body.y - bubble.margin + (Theme.isDark ? 0 : 5)
        width: body.width + 2 * bubble.margin
        height: body.height + 2 * bubble.margin
        inset: bubble.margin
        radius: 7
        color: "transparent"
        glowColor: Theme.isDark ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0, 0, 0, 0.34)
        glowRadius: Theme.isDark ? 8 : 10
    }

    Squircle {
        id: body
        x: bubble.margin
        y: bubble.margin + (bubble.arrowOnTop ? bubble.arrowSpace : 0)
        width: bubble.textWidth + 18
        height: label.height + 12
        radius: 7
        color: Theme.tooltipFill
        borderColor: Theme.tooltipLine
        borderWidth: 1

        Text {
            id: label
            x: 9
            y: 6
            width: bubble.textWidth
            text: bubble.text
            font: Typography.font("caption", false)
            color: Theme.tooltipText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: metrics.height + 2
            horizontalAlignment: Text.AlignLeft
        }
        FontMetrics { id: metrics; font: label.font }
    }

    Arrow {
        pointingUp: true
        visible: bubble.arrowOnTop
        y: bubble.margin
    }
    Arrow {
        pointingUp: false
        visible: !bubble.arrowOnTop
        y: body.y + body.height - 1
    }
}
