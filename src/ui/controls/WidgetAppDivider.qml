import QtQuick
import Dalvi

// A line in the preset's divider colour and thickness; vertical with isVertical.
// Give it a width (horizontal) or a height (vertical); the other side is its thickness.
Rectangle {
    property bool isVertical: false
    property bool isAccent: false
    property real thickness: Design.dividerSize
    implicitWidth: isVertical ? thickness : 0
    implicitHeight: isVertical ? 0 : thickness
    color: Design.configSwitch(Design.basic.basic_2, Design.classic.secondary,
                               isAccent ? Design.modern.basic_3 : Design.modern.basic_2)
}
