import QtQuick

SectionScreen {
    section: "uninstall"
}
