import QtQuick
import QtQuick.Templates as T
import Quorvel.Kit

// The small capsule with the developer add-on's brand. With opensMavrix it is
// a link that brings the main window forward on the developer section.
T.AbstractButton {
    id: pill

    property bool opensMavrix: false
    // The area it marks, for assistive technology: a page with several
    // pills reads "Mavrix – Browser-Caches".
    property string accessibleContext: ""

    readonly property bool lit: opensMavrix && hovered

    enabled: opensMavrix
    hoverEnabled: opensMavrix
    focusPolicy: opensMavrix ? Qt.StrongFocus : Qt.NoFocus
    padding: 0
    leftPadding: 8
    rightPadding: 8
    implicitWidth: mark.implicitWidth + leftPadding + rightPadding
    implicitHeight: 19

    Accessible.role: opensMavrix ? Accessible.Link : Accessible.StaticText
    Accessible.name: accessibleContext.length > 0 ? qsTr("Mavrix – %1").arg(accessibleContext)
                                                  : qsTr("Mavrix – das Extra für alle, die tiefer einsteigen.")
    Accessible.description: opensMavrix ? qsTr("Öffnet die Mavrix-Seite im Hauptfenster") : ""
    // A press by assistive technology does what a click does.
    Accessible.onPressAction: if (pill.enabled) pill.clicked()
    Accessible.ignored: !visible

    contentItem: MavrixMark {
        id: mark
        font: Typography.font("caption2", true)
        proColor: Theme.secondaryText
        active: true
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }

    background: Item {
        Squircle {
            anchors.fill: parent
            capsule: true
            color: Theme.devTint
            borderWidth: 1
            borderColor: Qt.rgba(Theme.devAccent.r, Theme.devAccent.g, Theme.devAccent.b, pill.lit ? 0.8 : 0.35)
            Behavior on borderColor { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
        FocusRing {
            target: parent
            hasFocus: pill.activeFocus
            capsuleShape: true
        }
    }

    HoverHandler {
        enabled: pill.opensMavrix
        cursorShape: Qt.PointingHandCursor
    }

    onClicked: if (opensMavrix) KitEnvironment.openMavrix()
}
