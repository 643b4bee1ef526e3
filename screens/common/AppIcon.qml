import QtQuick
import Quorvel.Kit
import Quorvel.Screens

// The icon of an application bundle (or any file) at a square size, from the
// process-wide icon cache; decoded on a worker thread, so the row draws
// before the icon arrives. An unreadable bundle shows the generic icon.
Image {
    id: icon

    property string url
    property real size: 32
    // Drawn without colour (a removed application).
    property bool grey: false

    width: size
    height: size
    sourceSize: Qt.size(size, size)
    source: AppIcons.source(url, grey)
    asynchronous: true
    smooth: true
    fillMode: Image.PreserveAspectFit
    Accessible.ignored: true
}
