import QtQuick
import QtQuick.Shapes

// A white back arrow in a round 40 x 40 touch area.
Item {
    id: back
    signal clicked()
    width: 40
    height: 40

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: area.pressed ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
    }
    Shape {
        anchors.centerIn: parent
        width: 20
        height: 20
        ShapePath {
            strokeColor: "white"
            strokeWidth: 2.4
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 18; startY: 10
            PathLine { x: 3; y: 10 }
            PathMove { x: 10; y: 3 }
            PathLine { x: 3; y: 10 }
            PathLine { x: 10; y: 17 }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: back.clicked()
    }
}
