import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Uninstall

// The left column of the uninstall section: the Full Disk Access hint, the
// count with the sort menu and the refresh button, the column header and the
// shown applications (a progress line while the first scan runs). An
// application bundle dropped from the file manager is taken by the library
// and selected; anything else is refused while it hovers, so the file
// manager never hears "done" for a drop that changed nothing.
Rectangle {
    id: pane
    objectName: "appListPane"
    color: Theme.raised

    required property UninstallViewModel vm
    readonly property bool isDropTargeted: dropArea.containsDrag
    readonly property Item list: list
    // A column too narrow for name, size and status side by side: the rows
    // stack the size above the status, the header names the status alone.
    readonly property bool stackedRows: width - 32 < (KitEnvironment.compact ? 24 : 30) + 10 + 110 + 14
                                                     + AppListColumns.size + 10 + AppListColumns.status

    // The refresh keys as this system writes them: "⌘R" on the Mac, "Strg+R"
    // or "Ctrl+R" by the language here.
    function keyText(text) { return text.replace("⌘R", ShortcutText.of("Ctrl+R")) }

    // One order of the sort menu, ticked while it is the list's.
    component SortEntry: KitMenuItem {
        required property int order
        objectName: "sortEntry"
        text: pane.vm.sortTitles[order]
        isChoice: true
        chosen: pane.vm.sortOrder === order
        onTriggered: pane.vm.sortOrder = order
    }

    Shortcut {
        sequence: "Ctrl+R"
        enabled: !pane.vm.isScanning
        onActivated: pane.vm.refresh()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        HintBox {
            objectName: "fullDiskAccessHint"
            visible: !pane.vm.hasFullDiskAccess
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 10
            text: qsTr("Ohne Festplattenvollzugriff übersieht Quorvel manche Dateien.")
            tone: "hint"
            SecondaryButton {
                objectName: "fullDiskAccessButton"
                text: qsTr("Festplattenvollzugriff öffnen")
                onClicked: pane.vm.openFullDiskAccess()
            }
        }

        // The count, the sort menu and the refresh button; in a narrow
        // column the count takes a line of its own rather than be cut.
        GridLayout {
            id: countRow
            readonly property bool narrow: countMetrics.advanceWidth + 16 + sortButton.implicitWidth
                                           + refreshButton.implicitWidth > pane.width - 28
            Layout.fillWidth: true
            Layout.margins: 14
            columns: narrow ? 2 : 3
            columnSpacing: 8
            rowSpacing: 8

            TextMetrics { id: countMetrics; font: countLabel.font; text: countLabel.text }
            KitText {
                id: countLabel
                objectName: "countLabel"
                text: pane.vm.countText
                textStyle: "subheadline"
                color: Theme.secondaryText
                Layout.fillWidth: true
                Layout.columnSpan: countRow.narrow ? 2 : 1
            }
            SecondaryButton {
                id: sortButton
                objectName: "sortPicker"
                Layout.alignment: Qt.AlignRight
                size: "compact"
                text: pane.vm.sortTitles[pane.vm.sortOrder]
                fixedWidth: sortLabel.implicitWidth + leftPadding + rightPadding
                Accessible.name: qsTr("Sortieren")
                Accessible.description: text
                Tooltip.text: qsTr("Sortierung der Liste")
                contentItem: Row {
                    id: sortLabel
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: sortButton.text
                        font: Typography.sized(sortButton.metrics.fontSize, true)
                        color: Theme.accent
                        textFormat: Text.PlainText
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.down"
                        size: 10
                        weight: "bold"
                        color: Theme.accent
                    }
                }
                onClicked: sortMenu.popup(sortButton, 0, sortButton.height + 4)
                Keys.onDownPressed: sortMenu.popup(sortButton, 0, sortButton.height + 4)
                // The orders, the current one ticked.
                KitMenu {
                    id: sortMenu
                    objectName: "sortMenu"
                    SortEntry { order: 0 }
                    SortEntry { order: 1 }
                    SortEntry { order: 2 }
                }
            }
            SecondaryButton {
                id: refreshButton
                objectName: "refreshButton"
                size: "compact"
                enabled: !pane.vm.isScanning
                text: pane.vm.refreshTitle
                fixedWidth: refreshLabel.implicitWidth + leftPadding + rightPadding
                Tooltip.text: pane.keyText(qsTr("Liste der Apps neu einlesen (⌘R)"))
                contentItem: Row {
                    id: refreshLabel
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.clockwise"
                        size: 12
                        weight: "bold"
                        color: Theme.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: refreshButton.text
                        font: Typography.sized(refreshButton.metrics.fontSize, true)
                        color: Theme.accent
                        textFormat: Text.PlainText
                    }
                }
                onClicked: pane.vm.refresh()
            }
        }

        // Column header: "App" starts where the rows' names start.
        Item {
            objectName: "columnHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 4
            implicitHeight: headerRow.implicitHeight + 14
            Accessible.ignored: true

            Squircle {
                anchors.fill: parent
                radius: 10
                color: Theme.neutralTint
            }
            RowLayout {
                id: headerRow
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 10
                KitText {
                    text: qsTr("App").toUpperCase()
                    textStyle: "caption2"
                    bold: true
                    color: Theme.secondaryText
                    Layout.leftMargin: KitEnvironment.compact ? 34 : 40
                    Layout.fillWidth: true
                    Layout.minimumWidth: implicitWidth
                }
                KitText {
                    visible: !pane.stackedRows
                    text: qsTr("Größe").toUpperCase()
                    textStyle: "caption2"
                    bold: true
                    color: Theme.secondaryText
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: AppListColumns.size
                }
                KitText {
                    text: qsTr("Status").toUpperCase()
                    textStyle: "caption2"
                    bold: true
                    color: Theme.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    Layout.preferredWidth: AppListColumns.status
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Row {
                objectName: "firstScanProgress"
                visible: pane.vm.showsProgress
                anchors.centerIn: parent
                spacing: 10
                SpinningSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.triangle.2.circlepath"
                    isActive: parent.visible
                    size: 15
                    color: Theme.secondaryText
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Apps werden gesucht …")
                    textStyle: "subheadline"
                    color: Theme.secondaryText
                }
            }

            ListView {
                id: list
                objectName: "appList"
                anchors.fill: parent
                visible: !pane.vm.showsProgress
                clip: true
                model: pane.vm.filteredApps
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: -1
                spacing: 2
                topMargin: 8
                bottomMargin: 8
                activeFocusOnTab: true
                keyNavigationEnabled: false
                reuseItems: true
                cacheBuffer: 200
                Keys.onDownPressed: pane.vm.moveSelection(1)
                Keys.onUpPressed: pane.vm.moveSelection(-1)
                T.ScrollBar.vertical: PageScrollBar {}
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Apps")

                delegate: AppRow {
                    required property var rowData
                    required property string url
                    app: rowData
                    x: 8
                    width: ListView.view.width - 16
                    stacked: pane.stackedRows
                    isSelected: url === pane.vm.selection
                    onClicked: {
                        list.forceActiveFocus()
                        pane.vm.select(url)
                    }
                }

                NumberAnimation {
                    id: glide
                    target: list
                    property: "contentY"
                    duration: 150
                    easing.type: Easing.OutQuad
                }
                // Just far enough to show the selected row.
                function reveal() {
                    const row = pane.vm.filteredApps.rowOf(pane.vm.selection)
                    if (row < 0)
                        return
                    glide.stop()
                    const from = contentY
                    positionViewAtIndex(row, ListView.Contain)
                    const to = contentY
                    if (from === to || KitEnvironment.reduceMotion)
                        return
                    contentY = from
                    glide.from = from
                    glide.to = to
                    glide.start()
                }
                Connections {
                    target: pane.vm
                    function onSelectionChanged() { list.reveal() }
                }
            }
            // The list takes the arrows while it has the focus: its ring says so.
            FocusRing {
                target: list
                anchors.margins: 1
                controlRadius: 6
            }
        }
    }

    // A drag from the file manager: the first item must be a local
    // application bundle; the drop is answered "copy" only once the
    // library took it (a "move" would make the file manager delete it).
    DropArea {
        id: dropArea
        objectName: "dropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        // What the drag carried when it came in: on X11 the drop itself may
        // arrive without readable data.
        property var hoverUrls: []
        onEntered: (drag) => {
            if (!pane.vm.acceptsDrag(drag.urls) || !(drag.supportedActions & Qt.CopyAction)) {
                hoverUrls = []
                drag.accepted = false
                return
            }
            hoverUrls = drag.urls
            drag.accept(Qt.CopyAction)
        }
        onPositionChanged: (drag) => drag.accept(Qt.CopyAction)
        onExited: hoverUrls = []
        onDropped: (drop) => {
            const urls = drop.urls.length > 0 ? drop.urls : hoverUrls
            hoverUrls = []
            if (pane.vm.drop(urls))
                drop.accept(Qt.CopyAction)
            else
                drop.accepted = false
        }
    }
    Squircle {
        objectName: "dropHighlight"
        visible: pane.isDropTargeted
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: "transparent"
        borderWidth: 3
        borderColor: Theme.accentSolid
    }
}
