import QtQuick
import Dalvi

// The application's progress overlay: the design's preloader tone, else the
// preset's dark slot, with the designed progress indicator in the middle.
Rectangle {
    color: Design.progressOverlayColor
    WidgetAppProgressIndicator { anchors.centerIn: parent }
}
