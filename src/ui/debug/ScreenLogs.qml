import QtQuick
import Dalvi

// The logs of this run and of the log file, newest first: filter chips (tap
// to include, long press to exclude), search, expandable request lines,
// copy, share and save. Fixed look: Roboto on black.
// The lines are parsed off the main loop and the view is made asynchronously,
// so opening the screen never holds up a frame for long.
Rectangle {
    id: screen
    objectName: "ScreenLogs"
    color: "black"
    property var filters: ["Request", "ToolsStorage", ""]
    property alias logsModel: logs

    ScreenLogsModel {
        id: logs
        filters: screen.filters
    }
    // Read once the screen has drawn its first frame.
    Timer {
        interval: 0
        running: true
        onTriggered: logs.load()
    }

    Loader {
        id: body
        anchors.fill: parent
        asynchronous: true
    }
    Component.onCompleted: body.setSource("ScreenLogsBody.qml", { "logs": logs })
}
