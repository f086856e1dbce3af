import QtQuick
import QtQuick.Shapes

// The debug symbol: an insect drawn in one colour, square.
Item {
    id: icon
    property color color: "white"
    property real size: 32
    width: size
    height: size

    Shape {
        anchors.fill: parent
        scale: icon.size / 24
        transformOrigin: Item.TopLeft

        // Body and head.
        ShapePath {
            fillColor: icon.color
            strokeColor: "transparent"
            PathMove { x: 12; y: 8 }
            PathArc { x: 12; y: 21; radiusX: 5; radiusY: 6.5 }
            PathArc { x: 12; y: 8; radiusX: 5; radiusY: 6.5 }
        }
        ShapePath {
            fillColor: icon.color
            strokeColor: "transparent"
            PathMove { x: 9; y: 7.5 }
            PathArc { x: 15; y: 7.5; radiusX: 3; radiusY: 3 }
            PathLine { x: 9; y: 7.5 }
        }
        // Legs and feelers.
        ShapePath {
            fillColor: "transparent"
            strokeColor: icon.color
            strokeWidth: 1.6
            capStyle: ShapePath.RoundCap
            PathMove { x: 7; y: 11 }
            PathLine { x: 3; y: 9 }
            PathMove { x: 7; y: 14.5 }
            PathLine { x: 2.5; y: 14.5 }
            PathMove { x: 7; y: 18 }
            PathLine { x: 3; y: 20.5 }
            PathMove { x: 17; y: 11 }
            PathLine { x: 21; y: 9 }
            PathMove { x: 17; y: 14.5 }
            PathLine { x: 21.5; y: 14.5 }
            PathMove { x: 17; y: 18 }
            PathLine { x: 21; y: 20.5 }
            PathMove { x: 10; y: 5 }
            PathLine { x: 8; y: 2.5 }
            PathMove { x: 14; y: 5 }
            PathLine { x: 16; y: 2.5 }
        }
    }
}
