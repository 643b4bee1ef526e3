import QtQuick
import QtQuick.Layouts
import Quorvel.Kit
import Quorvel.Screens
import Quorvel.Screens.Uninstall

// The uninstall section: the installed applications on the left, the
// detail pane of the selected one (a fresh pane per application) or the
// empty state on the right.
Rectangle {
    id: screen
    objectName: "uninstallView"
    color: Theme.paper

    property alias model: vm

    UninstallViewModel {
        id: vm
        layout: typeof appLayout === "undefined" ? null : appLayout
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "appList"
            Layout.fillHeight: true
            Layout.preferredWidth: vm.layout ? vm.layout.listWidth : 330
            clip: true
            model: vm.apps
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: -1
            spacing: 2
            topMargin: 8
            bottomMargin: 8
            delegate: AppRow {
                required property var modelData
                x: 8
                width: ListView.view.width - 16
                app: modelData
                isSelected: modelData.url === vm.selection
                onClicked: vm.select(modelData.url)
            }
        }
        Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.divider }

        // The detail area: keyed by the displayed application, so another
        // application always gets a new pane.
        Item {
            objectName: "detailArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 560

            Repeater {
                model: vm.displayedURL.length > 0 ? [vm.displayedURL] : []
                delegate: AppDetailView {
                    required property string modelData
                    anchors.fill: parent
                    appUrl: modelData
                    onFinished: vm.paneFinished()
                }
            }
            EmptyStateView {
                anchors.fill: parent
                visible: vm.displayedURL.length === 0
                symbol: "app.dashed"
                title: qsTr("Keine App ausgewählt")
                text: qsTr("Wähle links eine App aus oder ziehe eine App aus dem Finder hierher. Quorvel sucht dann alle zugehörigen Dateien – entfernt wird erst, wenn du es bestätigst.")
            }
        }
    }
}
