import QtQuick
import Dalvi

// Every open dialog of the dialog navigator, newest on top.
Item {
    id: layer
    Repeater {
        model: Dialogs.routes
        delegate: WidgetGeneralDialog {
            required property var modelData
            route: modelData
            width: layer.width
            height: layer.height
        }
    }
}
