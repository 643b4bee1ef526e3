import QtQuick
import Quorvel.Screens

SectionScreen {
    section: "developer"
}
