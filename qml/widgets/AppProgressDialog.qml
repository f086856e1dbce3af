import QtQuick

// The application's overlay: the basic preset's black at alpha 102 until the design service lands.
Rectangle {
    color: Qt.rgba(0, 0, 0, 102 / 255)
    BusyDot { anchors.centerIn: parent }
}
