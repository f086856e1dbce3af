import QtQuick
import Dalvi

// The progress indicator: the design's "preloader_file" picture when the
// bundle has it, nothing when it names a picture the bundle lacks, otherwise
// four dots in a two-by-two grid turning once a second (squares under modern).
Item {
    id: indicator
    objectName: "WidgetAppProgressIndicator"
    readonly property real dot: Units.f(12)
    readonly property real gap: Units.f(6)
    implicitWidth: Design.preloaderKind === "image" ? picture.implicitWidth : 2 * dot + gap
    implicitHeight: Design.preloaderKind === "image" ? picture.implicitHeight : 2 * dot + gap

    Image {
        id: picture
        anchors.centerIn: parent
        visible: Design.preloaderKind === "image" && status === Image.Ready
        source: Design.preloaderKind === "image" ? Design.preloaderSource : ""
    }

    Grid {
        id: dots
        objectName: "progressDots"
        anchors.centerIn: parent
        // A picture that fails to load falls back to the dots.
        visible: Design.preloaderKind === "default" || (Design.preloaderKind === "image" && picture.status === Image.Error)
        columns: 2
        spacing: indicator.gap
        Repeater {
            model: 4
            Rectangle {
                width: indicator.dot
                height: indicator.dot
                radius: Design.isModern ? 0 : width / 2
                antialiasing: true
                color: Design.configSwitch(Design.basic.general, Design.classic.general, Design.modern.secondary)
            }
        }
        RotationAnimation on rotation {
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
            running: dots.visible
        }
    }
}
