import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Updates

// One button-wide column of the update rows: its content centred in
// UpdateGrid.buttonWidth, as high as the content.
Item {
    default property alias content: holder.data

    implicitWidth: UpdateGrid.buttonWidth
    implicitHeight: holder.childrenRect.height
    width: implicitWidth

    Item {
        id: holder
        width: childrenRect.width
        height: childrenRect.height
        anchors.centerIn: parent
    }
}
