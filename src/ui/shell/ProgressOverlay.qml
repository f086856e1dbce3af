import QtQuick
import Dalvi

// The modal progress overlay; the back key tries to cancel the oldest request.
Item {
    id: overlay
    objectName: "progressOverlay"
    visible: opacity > 0
    opacity: ProgressIndicator.overlayShown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 500 } }
    focus: ProgressIndicator.overlayShown

    Loader {
        anchors.fill: parent
        source: ProgressIndicator.builder + ".qml"
    }

    // Holds taps only while work runs: the fade-out after it must not swallow the next tap.
    MouseArea { anchors.fill: parent; enabled: ProgressIndicator.overlayShown }
    Keys.onEscapePressed: ProgressIndicator.cancelAttempt()
    Keys.onBackPressed: ProgressIndicator.cancelAttempt()
}
