import QtQuick
import Dalvi

// The order layout's left panel as the home screen lays it out: the loyalty
// card on top and the carousel filling the rest, on the panel's colour.
Rectangle {
    id: stage
    property string symbology: "qr"
    color: Design.configSwitch(Design.basic.basic_1, Design.classic.basic_1, Design.modern.basic_1)

    LoyaltyPanel {
        id: loyalty
        objectName: "loyaltyPanel"
        anchors.top: parent.top
        anchors.topMargin: Units.h(20)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.w(20)
        anchors.rightMargin: Units.w(20)
        height: implicitHeight
        anonymSymbology: stage.symbology
    }
    // Shows item i of the carousel and gives it a full period before the next turn.
    function showPage(i) {
        if (bar.model.count === 0)
            return
        bar.pager.positionViewAtIndex(bar.model.startPage + i, ListView.Beginning)
        bar.model.startAutoScroll()
    }

    WidgetPromoBar {
        id: bar
        objectName: "promoBar"
        anchors.top: loyalty.bottom
        anchors.topMargin: Units.h(20)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.h(20)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.w(20)
        anchors.rightMargin: Units.w(20)
        followContext: true
        backdrop: stage.color
    }
}
