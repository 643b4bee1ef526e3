import QtQuick

SectionScreen {
    section: "cleanup"
}
