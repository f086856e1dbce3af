import QtQuick
import Dalvi

// A loading placeholder: the preset's basic_2 at 30 % with a 60 % highlight
// band sweeping from left to right every 1.5 s.
Item {
    id: shimmer
    objectName: "WidgetShimmerPlaceholder"
    implicitHeight: 40
    clip: true
    readonly property color base: Qt.rgba(slot.r, slot.g, slot.b, 77 / 255)
    readonly property color highlight: Qt.rgba(slot.r, slot.g, slot.b, 153 / 255)
    readonly property color slot: Design.configSwitch(Design.basic.basic_2, Design.classic.basic_2, Design.modern.basic_2)

    Rectangle {
        anchors.fill: parent
        color: shimmer.base
    }
    // The band: the gradient's middle stops, twice the box wide, moving across it.
    Rectangle {
        id: band
        width: shimmer.width
        height: shimmer.height
        rotation: 0
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.35; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(shimmer.slot.r, shimmer.slot.g, shimmer.slot.b, (153 - 77) / 255) }
            GradientStop { position: 0.65; color: "transparent" }
            GradientStop { position: 1.0; color: "transparent" }
        }
        NumberAnimation on x {
            from: -shimmer.width
            to: shimmer.width
            duration: 1500
            loops: Animation.Infinite
            running: shimmer.visible
        }
    }
}
