import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Uninstall

// The uninstall section: the installed applications on the left, the
// detail pane of the selected one (a fresh pane per application) or the
// empty state on the right. Its search field goes into the main window's
// header bar (headerAccessory).
Rectangle {
    id: screen
    objectName: "uninstallView"
    color: Theme.paper

    property alias model: vm
    readonly property Item appList: appList
    // The width the detail area asks for: the pane's, for what it found.
    readonly property real paneWants: {
        const pane = paneRepeater.count > 0 ? paneRepeater.itemAt(0) : null
        return Math.max(vm.detailMinimumWidth, pane && pane.model ? pane.model.wholeRowsWidth : 0)
    }
    // Shown by the main window in its header bar while the section is shown.
    property Component headerAccessory: Component {
        AppSearchField {
            objectName: "appSearchField"
            text: vm.searchText
            onEdited: (text) => vm.searchText = text
        }
    }

    UninstallViewModel {
        id: vm
        layout: typeof appLayout === "undefined" ? null : appLayout
    }
    Component.onCompleted: vm.appear()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        AppList {
            id: appList
            vm: screen.model
            // The width its names need, as far as the detail pane keeps the
            // width it asks for (its least width, or what its leftovers
            // need) beside it: the window's size is fixed, so the list
            // gives way first, down to its own least width, and long names
            // elide in the middle. Only then does the pane go narrower.
            readonly property real columnWidth: Math.min(vm.listWidth,
                                                         Math.max(vm.listMinimumWidth, screen.width - 1 - screen.paneWants))
            Layout.fillHeight: true
            Layout.preferredWidth: columnWidth
            Layout.minimumWidth: columnWidth
            Layout.maximumWidth: columnWidth
        }
        Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.divider }

        // The detail area: keyed by the displayed application, so another
        // application always gets a new pane.
        Item {
            objectName: "detailArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ReportsDetailArea {
                anchors.fill: parent
                layout: vm.layout
            }
            Repeater {
                id: paneRepeater
                model: vm.displayedURL.length > 0 ? [vm.displayedURL] : []
                delegate: AppDetailView {
                    required property string modelData
                    anchors.fill: parent
                    appUrl: modelData
                    onFinished: vm.paneFinished()
                }
            }
            EmptyStateView {
                objectName: "noAppSelected"
                anchors.fill: parent
                visible: vm.displayedURL.length === 0
                symbol: "app.dashed"
                title: qsTr("Keine App ausgewählt")
                text: qsTr("Wähle links eine App aus oder ziehe eine App aus dem Finder hierher. Quorvel sucht dann alle zugehörigen Dateien – entfernt wird erst, wenn du es bestätigst.")
            }
        }
    }
}
