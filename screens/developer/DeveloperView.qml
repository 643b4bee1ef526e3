import QtQuick

SectionScreen {
    section: "developer"
}
