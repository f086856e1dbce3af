import QtQuick
import Dalvi

// The top of the order layout's left panel: the client's card when the order
// has a client, else the anonymous card, else nothing.
Item {
    id: panel
    objectName: "LoyaltyPanel"
    // The anonymous card's symbol; the panel shows a QR code.
    property string anonymSymbology: cards.qrSymbology
    readonly property alias cards: cards
    LoyaltyCardsModel { id: cards }
    implicitHeight: client.visible ? client.implicitHeight : anonym.visible ? anonym.implicitHeight : 0

    WidgetClient {
        id: client
        objectName: "client"
        width: parent.width
        visible: cards.panel === "client"
        model: cards
    }
    WidgetAnonym {
        id: anonym
        objectName: "anonym"
        width: parent.width
        visible: cards.panel === "anonym"
        model: cards
        symbology: panel.anonymSymbology
    }
}
