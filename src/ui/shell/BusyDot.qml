import QtQuick

// A small rotating arc that works on the software renderer.
Item {
    width: 48
    height: 48
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: "#ffffff"
        border.width: 4
        opacity: 0.3
    }
    Rectangle {
        width: 12; height: 12; radius: 6
        color: "#ffffff"
        x: parent.width / 2 - 6
        y: -2
    }
    RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
}
