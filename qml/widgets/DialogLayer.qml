import QtQuick
import Dalvi

// Every open dialog of the dialog navigator, newest on top.
Item {
    Repeater {
        model: Dialogs.routes
        delegate: WidgetGeneralDialog {
            required property var modelData
            route: modelData
            // The repeater places its items in the layer.
            anchors.fill: parent
        }
    }
}
