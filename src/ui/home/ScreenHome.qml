import QtQuick
import Dalvi

// The only screen: the idle slideshow when no order is open, otherwise the
// loyalty panel on the left and the order panel on the right, with the
// payment panel over everything while the order is paid. A double tap reveals
// the service buttons for five seconds.
Rectangle {
    id: screen
    objectName: "screenHome"
    readonly property var look: HomeViewModel.look
    color: look.pageColor

    Loader {
        id: idle
        objectName: "idleView"
        anchors.fill: parent
        active: HomeViewModel.showIdle
        visible: active
        sourceComponent: Component { WidgetIdle {} }
    }

    Item {
        id: orderLayout
        objectName: "orderLayout"
        anchors.fill: parent
        visible: !HomeViewModel.showIdle
        readonly property real share: screen.look.leftShare + screen.look.rightShare

        Rectangle {
            id: leftPanel
            objectName: "leftPanel"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            width: parent.width * screen.look.leftShare / orderLayout.share
            color: screen.look.leftPanelColor

            // The guest's loyalty panel (client or anonymous) goes here.
            Loader {
                id: loyaltySlot
                objectName: "loyaltySlot"
                anchors.top: parent.top
                anchors.topMargin: Units.h(20)
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: Units.w(20)
                anchors.rightMargin: Units.w(20)
                height: item ? item.implicitHeight : 0
                sourceComponent: Component { LoyaltyPanel {} }
            }
            // The promotions and recommendations carousel, filling the rest, at the bottom.
            Loader {
                id: promoBarSlot
                objectName: "promoBarSlot"
                anchors.top: loyaltySlot.bottom
                anchors.topMargin: Units.h(20)
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Units.h(20)
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: Units.w(20)
                anchors.rightMargin: Units.w(20)
                sourceComponent: Component {
                    WidgetPromoBar {
                        followContext: true
                        backdrop: leftPanel.color
                    }
                }
            }
        }

        WidgetOrder {
            objectName: "widgetOrder"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: leftPanel.right
            anchors.right: parent.right
            serviceButtons: HomeViewModel.serviceButtons
        }

        Loader {
            objectName: "paymentSlot"
            anchors.fill: parent
            active: HomeViewModel.showPayment
            sourceComponent: Component { DialogPayment {} }
        }
    }

    TapHandler {
        onDoubleTapped: HomeViewModel.onDoubleTap()
    }

    // The debug icon over the whole screen; its tap shows this screen's state.
    DebugOverlay {
        anchors.fill: parent
        debugTap: () => DebugTools.payloadModelOf(HomeViewModel.onDebugTap())
    }
}
