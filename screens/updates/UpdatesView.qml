import QtQuick
import Quorvel.Screens

SectionScreen {
    section: "updates"
}
