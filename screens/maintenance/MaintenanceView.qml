import QtQuick

SectionScreen {
    section: "maintenance"
}
