import QtQuick
import Quorvel.Screens.Updates

// A blank button-wide column: keeps the columns of rows that lack a control
// in line with the others.
Item {
    implicitWidth: UpdateGrid.buttonWidth
    implicitHeight: 1
    width: implicitWidth
    height: 1
    Accessible.ignored: true
}
