import QtQuick
import QtQuick.Window
import Dalvi

// The root view: rescales on every size change; the navigator's routes above
// the home screen, the modal dialogs above them, then the toast, and the
// progress overlay above everything else.
Window {
    id: root
    width: 1024
    height: 768
    color: "#000000"
    title: "Dalvi"

    function rescale() { Units.updateFromWindow(width, height, Screen.devicePixelRatio) }
    onWidthChanged: rescale()
    onHeightChanged: rescale()
    Component.onCompleted: rescale()

    // The design overlay wraps the app: with it on, the app runs in a narrow
    // column under a mock-up frame.
    WidgetToolsFigma {
        objectName: "figmaWrapper"
        anchors.fill: parent

        AppNavigator {
            objectName: "navigator"
            anchors.fill: parent
        }

        DialogLayer {
            objectName: "dialogs"
            anchors.fill: parent
        }
    }

    Toast {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
    }

    ProgressOverlay {
        anchors.fill: parent
    }
}
