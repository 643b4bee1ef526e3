import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Updates

// The header of a collapsible group: the turning chevron and the title with
// the count. A click, Space or Return toggles the group's stored open
// state; it is a Tab stop with the kit's focus ring, and tells assistive
// technology whether the group is open.
T.AbstractButton {
    id: header
    objectName: "groupHeader"

    property UpdatesViewModel view
    property string group
    property string title
    property int count: 0
    property bool isOpen: false

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: 4
    rightPadding: 4
    implicitWidth: headerRow.implicitWidth + leftPadding + rightPadding
    implicitHeight: headerRow.implicitHeight + 4

    Accessible.role: Accessible.Button
    Accessible.name: view ? view.groupAccessibleName(title, count, isOpen) : title
    // Open reads as checked: this Qt tells no expanded state.
    Accessible.checkable: true
    Accessible.checked: isOpen
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: header.toggle()
    Accessible.ignored: !visible

    function toggle() {
        if (view)
            view.toggleGroup(group)
    }
    onClicked: toggle()
    // Space is the button's own; Return opens and closes it as well.
    Keys.onReturnPressed: event => { header.toggle(); event.accepted = true }
    Keys.onEnterPressed: event => { header.toggle(); event.accepted = true }

    contentItem: Item {
        implicitWidth: headerRow.implicitWidth
        implicitHeight: headerRow.implicitHeight
        Row {
            id: headerRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 12
                weight: "bold"
                color: Theme.secondaryText
                rotation: header.isOpen ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: KitEnvironment.reduceMotion ? 0 : 200; easing.type: Easing.OutCubic } }
            }
            SectionHeader {
                anchors.verticalCenter: parent.verticalCenter
                text: header.title + " (" + header.count + ")"
            }
        }
    }
    background: FocusRing {
        target: header
        hasFocus: header.activeFocus
        controlRadius: 6
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
