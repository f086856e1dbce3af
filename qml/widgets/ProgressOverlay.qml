import QtQuick
import Dalvi

// The modal progress overlay; the back key tries to cancel the oldest request.
Item {
    id: overlay
    visible: opacity > 0
    opacity: ProgressIndicator.overlayShown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 500 } }
    focus: ProgressIndicator.overlayShown

    Loader {
        anchors.fill: parent
        source: ProgressIndicator.builder + ".qml"
    }

    MouseArea { anchors.fill: parent; enabled: overlay.visible }
    Keys.onEscapePressed: ProgressIndicator.cancelAttempt()
    Keys.onBackPressed: ProgressIndicator.cancelAttempt()
}
