import QtQuick
import Dalvi

// The gallery's window content: the controls page, or a white page under the
// dialog layer so the barrier's colour can be read from the pixels.
Item {
    id: stage
    width: 1920
    height: 1080
    property bool showControls: true

    Rectangle { anchors.fill: parent; color: "#ffffff" }
    ControlsPage { id: controls; objectName: "controls"; visible: stage.showControls }
    DialogLayer { objectName: "dialogs"; anchors.fill: parent }
}
