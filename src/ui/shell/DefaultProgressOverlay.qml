import QtQuick

// The toolkit's plain overlay: a centred busy indicator on black at half opacity.
Rectangle {
    color: Qt.rgba(0, 0, 0, 0.5)
    BusyDot { anchors.centerIn: parent }
}
