import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// One installed application in the uninstall list: icon, name, version, size
// and the badge of its source or of its removal since Quorvel started. It
// shows `app` (an appRowData the list model hands out, every text finished)
// and draws nothing of its own state but the hover.
Item {
    id: appRow

    property var app
    property bool isSelected: false
    // A narrow list: the size stands at the end of the name's line and the
    // badge at the end of the version's, so that the name keeps room.
    property bool stacked: false
    readonly property bool isHovered: hover.hovered
    readonly property bool compact: KitEnvironment.compact
    readonly property real iconSize: compact ? 24 : 30
    readonly property real verticalPadding: compact ? 4 : 7

    // A click anywhere on the row.
    signal clicked()

    implicitWidth: 8 + iconSize + 10 + 120 + 10 + size.width + 10 + badge.width + 8
    implicitHeight: Math.max(iconSize, stacked ? nameText.implicitHeight + 2 + Math.max(version.implicitHeight, badge.height)
                                               : Math.max(texts.implicitHeight, badge.implicitHeight))
                    + 2 * verticalPadding

    Accessible.role: Accessible.ListItem
    Accessible.name: app ? app.name : ""
    Accessible.description: app ? app.statusExplanation : ""
    Accessible.selected: isSelected
    Accessible.onPressAction: appRow.clicked()

    HoverHandler { id: hover }
    TapHandler { onTapped: appRow.clicked() }

    Squircle {
        anchors.fill: parent
        radius: 10
        color: appRow.isSelected ? Theme.selectionFill : appRow.isHovered ? Theme.neutralTint : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Squircle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        borderWidth: 1.5
        borderColor: appRow.isSelected ? Theme.selectionLine : "transparent"
    }

    AppIcon {
        id: icon
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        size: appRow.iconSize
        url: appRow.app ? appRow.app.url : ""
        grey: appRow.app ? appRow.app.isRemoved : false
        opacity: appRow.app && appRow.app.isRemoved ? 0.45 : 1
    }

    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 8 + 10 + 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            id: nameText
            objectName: "appName"
            width: parent.width - (appRow.stacked ? size.width : size.width + 10 + badge.width)
            height: appRow.stacked ? Math.max(implicitHeight, size.implicitHeight) : implicitHeight
            verticalAlignment: Text.AlignVCenter
            // A name cut in the middle tells itself whole.
            Tooltip.text: truncated ? text : ""
            text: appRow.app ? appRow.app.name : ""
            textFormat: Text.PlainText
            font: {
                const f = Typography.font("body", true)
                f.strikeout = appRow.app ? appRow.app.isBundleRemoved : false
                return f
            }
            color: appRow.app && appRow.app.isRemoved ? Theme.secondaryText : Theme.ink
            elide: Text.ElideMiddle
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
        KitText {
            id: version
            objectName: "appVersion"
            width: parent.width - (appRow.stacked ? badge.width : size.width + 10 + badge.width)
            height: appRow.stacked ? Math.max(implicitHeight, badge.height) : implicitHeight
            verticalAlignment: Text.AlignVCenter
            text: appRow.app ? appRow.app.versionText : ""
            textStyle: "caption"
            color: Theme.secondaryText
            // The end tells the folder, which sets two copies apart; a
            // version alone keeps its start.
            elide: !appRow.stacked ? Text.ElideMiddle : text.indexOf(" · ") >= 0 ? Text.ElideLeft : Text.ElideRight
            Tooltip.text: truncated ? text : ""
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
    }

    KitText {
        id: size
        objectName: "appSize"
        anchors.right: appRow.stacked ? parent.right : badge.left
        anchors.rightMargin: appRow.stacked ? 8 : 10
        y: appRow.stacked ? texts.y + nameText.y + (nameText.height - height) / 2 : (parent.height - height) / 2
        width: AppListColumns.size
        horizontalAlignment: Text.AlignRight
        text: appRow.app ? appRow.app.sizeText : ""
        textStyle: "caption"
        color: Theme.secondaryText
        elide: Text.ElideLeft
        maximumLineCount: 1
        Tooltip.text: appRow.app ? appRow.app.sizeTooltip : ""
    }

    Badge {
        id: badge
        objectName: "appStatus"
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: appRow.stacked ? texts.y + version.y + (version.height - height) / 2 : (parent.height - height) / 2
        fixedWidth: AppListColumns.status
        text: appRow.app ? appRow.app.statusText : ""
        explanation: appRow.app ? appRow.app.statusExplanation : ""
        foreground: !appRow.app ? Theme.badgeText
                  : appRow.app.statusKind === "removal" ? Theme.successText
                  : appRow.app.statusKind === "source" ? Theme.badgeText
                  : Theme.badgeMutedText
        background: !appRow.app ? Theme.badgeFill
                  : appRow.app.statusKind === "removal" ? (appRow.isSelected ? Theme.raised : Theme.successTint)
                  : appRow.app.statusKind === "source" ? Theme.badgeFill
                  : Theme.badgeMutedFill
    }
}
