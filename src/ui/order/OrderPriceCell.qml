import QtQuick
import Dalvi

// A price, then a blank and the currency sign, right-aligned in a cell at least
// as wide as the shared price column. The cell reports its width after its
// frame while the column is being measured.
Item {
    id: cell
    objectName: "priceCell"
    property string amount
    property var look: ({})
    property var currencyLook: look
    property var controller
    property string currency

    implicitWidth: Math.max(controller ? controller.minWidth : 0, content.implicitWidth)
    implicitHeight: content.implicitHeight

    Row {
        id: content
        anchors.right: parent.right
        LookText { look: cell.look; text: cell.amount; objectName: "priceAmount" }
        LookText { look: cell.currencyLook; text: cell.currency }
    }

    // Each cell counts once per measuring round, however often it is asked.
    property int measuredGeneration: -1
    function measure() {
        if (!controller || controller.complete || !visible || measuredGeneration === controller.generation)
            return
        measuredGeneration = controller.generation
        Qt.callLater(function() { if (cell.controller) cell.controller.checkWidth(cell.width) })
    }
    Component.onCompleted: measure()
    // A new measuring round (a new generation) asks every cell on screen again.
    Connections {
        target: cell.controller
        function onChanged() { cell.measure() }
    }
}
