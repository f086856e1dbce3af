import QtQuick
import Dalvi

// The right half of the order layout: the title bar with the hidden service
// buttons, the order lines, the loyalty cards and the summary.
Item {
    id: panel
    property bool serviceButtons: false
    readonly property var model: HomeViewModel.order
    readonly property var look: model.look

    Rectangle {
        id: bar
        objectName: "orderTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: Units.h(80)
        color: panel.look.barColor
        LookText {
            objectName: "orderTitle"
            anchors.left: parent.left
            anchors.leftMargin: Units.w(20)
            anchors.right: buttons.left
            anchors.verticalCenter: parent.verticalCenter
            look: panel.look.title
            text: panel.model.title
            elide: Text.ElideRight
        }
        Row {
            id: buttons
            objectName: "serviceButtons"
            anchors.right: parent.right
            anchors.rightMargin: Units.w(20)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.w(16)
            visible: panel.serviceButtons
            width: visible ? implicitWidth : 0
            // Debug: a bug drawn in the icon colour.
            Item {
                objectName: "debugButton"
                width: Units.w(32); height: width
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 0.5; height: parent.height * 0.7; radius: width / 2
                    color: panel.look.iconColor
                }
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        x: 0; y: parent.height * (0.3 + index * 0.2)
                        width: parent.width; height: Math.max(2, parent.height / 16)
                        color: panel.look.iconColor
                    }
                }
                TapHandler { onTapped: HomeViewModel.onTapDebug() }
            }
            WidgetAppIcon {
                objectName: "settingsButton"
                asset: "assets/icons/settings.32.svg"
                size: Units.w(32)
                color: panel.look.iconColor
                onTap: HomeViewModel.onTapSettings()
            }
        }
    }

    Column {
        id: body
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.w(20)
        anchors.rightMargin: Units.w(15)
        anchors.topMargin: Units.h(20)
        anchors.bottomMargin: Units.h(20)

        // Every line is built (an order is a few dozen lines at most): the list's height is
        // exact, so standing at its end never leaves an empty band under the last line, and
        // every price cell takes part in the shared column.
        Flickable {
            id: list
            objectName: "orderLines"
            width: parent.width
            height: body.height - promoBlock.height - summary.implicitHeight - Units.h(40)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: lines.implicitHeight
            readonly property real endY: Math.max(0, contentHeight - height)
            readonly property int count: repeater.count

            Column {
                id: lines
                width: list.width
                Repeater {
                    id: repeater
                    model: panel.model.lines
                    delegate: Column {
                        id: line
                        required property int index
                        required property bool compound
                        required property var head
                        required property var modifiers
                        required property var primary
                        required property var primaryModifiers
                        required property var secondary
                        required property var secondaryModifiers
                        required property int gapAfter
                        width: list.width - Units.w(5)
                        WidgetOrderItem {
                            width: parent.width
                            first: line.index === 0
                            last: line.index === repeater.count - 1
                            compound: line.compound
                            head: line.head
                            modifiers: line.modifiers
                            primary: line.primary
                            primaryModifiers: line.primaryModifiers
                            secondary: line.secondary
                            secondaryModifiers: line.secondaryModifiers
                            gapAfter: line.gapAfter
                            look: panel.look
                            controller: panel.model.priceWidth
                        }
                        Rectangle {
                            visible: line.index < repeater.count - 1
                            width: parent.width
                            height: panel.look.dividerSize
                            color: panel.look.dividerColor
                        }
                    }
                }
            }
            NumberAnimation {
                id: toEnd
                target: list
                property: "contentY"
                duration: 100
                easing.type: Easing.InBounce
                // Lines may have grown while it ran.
                onFinished: list.keepAtEnd()
            }
            // The newest line stays in sight: lines grow after they are made (the price
            // column, a compound line's products) and the window may be resized.
            property bool followEnd: true
            onMovementStarted: followEnd = false
            onEndYChanged: Qt.callLater(list.keepAtEnd)
            function keepAtEnd() {
                if (toEnd.running || moving)
                    return
                // A list that shrank never stands past its end.
                if (followEnd || contentY > endY)
                    contentY = endY
            }
            function scrollToEnd() {
                followEnd = true
                toEnd.stop()
                if (Math.abs(contentY - endY) < 0.5) {
                    contentY = endY
                    return
                }
                toEnd.from = contentY
                toEnd.to = endY
                toEnd.start()
            }
            Connections {
                target: panel.model
                // After the next frame, when the new lines have their heights.
                function onScrollToEndRequested() { Qt.callLater(list.scrollToEnd) }
            }
        }
        Item { width: 1; height: Units.h(20) }
        Row {
            id: promoBlock
            objectName: "promoBlock"
            visible: panel.model.promo.visible
            width: parent.width - Units.w(5)
            height: visible ? Units.h(90) : 0
            spacing: Units.w(10)
            readonly property int cards: panel.model.promo.pointsCard ? 2 : 1
            WidgetOrderPromoCard {
                objectName: "promotionsCard"
                width: (promoBlock.width - promoBlock.spacing * (promoBlock.cards - 1)) / promoBlock.cards
                look: panel.look
                title: panel.model.promo.promotionsTitle
                color: panel.model.promo.promotionsActive ? panel.look.promotionsActiveColor : panel.look.promotionsIdleColor
                textColor: panel.model.promo.promotionsActive ? panel.look.promotionsActiveText : panel.look.promotionsIdleText
                LookText {
                    look: panel.look.cardNumberStyle
                    color: parent.parent.textColor
                    text: panel.model.promo.promotionsApplied
                }
            }
            WidgetOrderPromoCard {
                id: pointsCard
                objectName: "pointsCard"
                visible: panel.model.promo.pointsCard
                width: (promoBlock.width - promoBlock.spacing) / 2
                look: panel.look
                title: panel.model.promo.pointsTitle
                color: panel.model.promo.pointsActive ? panel.look.pointsActiveColor : panel.look.pointsIdleColor
                textColor: panel.model.promo.pointsActive ? panel.look.pointsActiveText : panel.look.pointsIdleText
                OrderAnimatedNumber {
                    objectName: "pointsNumber"
                    look: panel.look.cardNumberStyle
                    color: pointsCard.textColor
                    counter: panel.model.pointsCounter
                }
            }
        }
        Item { width: 1; height: Units.h(20) }
        WidgetOrderSummary {
            id: summary
            objectName: "orderSummary"
            width: parent.width
            model: panel.model.summary
            look: panel.look
            discountCounter: panel.model.discountCounter
            totalCounter: panel.model.totalCounter
        }
    }
}
