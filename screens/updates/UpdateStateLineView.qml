import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Updates

// The state line of an update row: a symbol and a finished message (an
// updateStateLine). A message that wraps stops after three lines; one that
// does not stays on one; either way the whole text is the tooltip when cut.
Item {
    id: line

    property var stateLine
    // Whether a cut message's tooltip follows the pointer.
    property bool hot: true
    readonly property bool shown: stateLine !== undefined && stateLine !== null && stateLine.text !== ""

    visible: shown
    implicitWidth: (symbol.visible ? symbol.width + 5 : 0) + message.implicitWidth
    implicitHeight: shown ? Math.max(symbol.visible ? symbol.implicitHeight : 0, message.implicitHeight) : 0

    SymbolIcon {
        id: symbol
        visible: line.shown && line.stateLine.symbol !== ""
        name: line.shown ? line.stateLine.symbol : ""
        size: 10
        color: line.shown ? Theme[line.stateLine.colorName] : Theme.secondaryText
        y: 0
        height: message.lineHeightPx
    }
    KitText {
        id: message
        objectName: "stateLine"
        readonly property real lineHeightPx: Typography.size("caption") * 1.3
        x: symbol.visible ? symbol.width + 5 : 0
        width: Math.max(0, line.width - x)
        text: line.shown ? line.stateLine.text : ""
        textStyle: "caption"
        bold: line.shown && line.stateLine.bold
        color: line.shown ? Theme[line.stateLine.colorName] : Theme.secondaryText
        wrapMode: line.shown && line.stateLine.wraps ? Text.Wrap : Text.NoWrap
        maximumLineCount: line.shown && line.stateLine.wraps ? 3 : 1
        elide: Text.ElideRight
        Tooltip.text: truncated ? text : ""
        Tooltip.watchesPointer: line.hot
    }
}
