import QtQuick
import Quorvel.Kit

// The word mark of the developer add-on: "Mav" in the brand green when
// active (else proColor), "rix" in proColor, on one line in `font`.
Text {
    id: mark

    property color proColor: Theme.secondaryText
    property bool active: true

    readonly property string firstHalf: qsTr("Mav")
    readonly property string secondHalf: qsTr("rix")

    function esc(s) { return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") }

    font: Typography.font("body", true)
    textFormat: Text.StyledText
    wrapMode: Text.NoWrap
    text: "<font color=\"" + (active ? Theme.devAccent : proColor) + "\">" + esc(firstHalf) + "</font>"
          + "<font color=\"" + proColor + "\">" + esc(secondHalf) + "</font>"

    Accessible.role: Accessible.StaticText
    Accessible.name: "Mavrix"
}
