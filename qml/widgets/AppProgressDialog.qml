import QtQuick
import Dalvi

// The application's overlay: the design's preloader tone, else the preset's dark slot.
Rectangle {
    color: Design.progressOverlayColor
    BusyDot { anchors.centerIn: parent }
}
