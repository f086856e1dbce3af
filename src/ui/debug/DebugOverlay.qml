import QtQuick
import Dalvi

// The debug icon laid over a view: shown while debug mode is on and until the
// first drag on it. A tap opens the view's debug data (debugTap returns a
// DebugDataModel or null), a long press opens the debug screen.
// Use: DebugOverlay { anchors.fill: parent; debugTap: () => DebugTools.payloadModelOf(HomeViewModel.onDebugTap()); MyView { ... } }
Item {
    id: overlay
    default property alias content: holder.data
    property var debugTap: null
    property bool isHidden: false
    readonly property bool isEnabled: DebugTools.debugEnabled

    Component.onCompleted: DebugTools.overlayBuilt()

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: badge
        objectName: "debugIcon"
        visible: overlay.isEnabled && !overlay.isHidden
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 4
        anchors.bottomMargin: 4
        width: 40
        height: 40
        radius: 20
        color: DebugTools.overlayBackground
        opacity: 0.6

        DebugBugIcon {
            anchors.centerIn: parent
            size: 32
            color: DebugTools.overlayIcon
        }

        MouseArea {
            id: area
            anchors.fill: parent
            property point start
            property bool moved: false
            onPressed: (mouse) => { start = Qt.point(mouse.x, mouse.y); moved = false }
            onPositionChanged: (mouse) => {
                if (!moved && (Math.abs(mouse.x - start.x) > 8 || Math.abs(mouse.y - start.y) > 8)) {
                    moved = true
                    overlay.isHidden = true
                }
            }
            onClicked: {
                if (moved || !overlay.debugTap)
                    return
                const model = overlay.debugTap()
                if (model)
                    DebugTools.openDebugData(model)
            }
            onPressAndHold: if (!moved) DebugTools.openDebugScreen()
        }
    }
}
