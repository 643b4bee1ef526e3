import QtQuick

SectionScreen {
    section: "updates"
}
