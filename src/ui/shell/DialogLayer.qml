import QtQuick
import Dalvi

// Every open dialog of the dialog navigator, newest on top.
Item {
    Repeater {
        // Rows come and go one at a time: the other dialogs keep their items.
        model: Dialogs.routeModel
        delegate: WidgetGeneralDialog {
            // route comes from the model's role of that name.
            // The repeater places its items in the layer.
            anchors.fill: parent
        }
    }
}
