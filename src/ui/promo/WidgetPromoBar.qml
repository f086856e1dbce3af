import QtQuick
import Dalvi

// The carousel below the loyalty card: pages of recommended dishes, then the
// promotions, endlessly, turning every 6 seconds, with the page indicator over
// their bottom. The model decides the pages, the start page, the current
// index and when to turn; this view lays them out and animates the turns.
Item {
    id: bar
    objectName: "WidgetPromoBar"
    // What lies behind the bar (the left panel's colour), for its rounded corners.
    property color backdrop: "transparent"
    // Whether it follows the context holder (the home screen) or is given its lists.
    property alias followContext: barModel.followContext
    readonly property alias model: barModel
    readonly property alias pager: pager

    PromoBarModel {
        id: barModel
        shown: bar.visible
    }

    readonly property var margins: Units.allDynamic(barModel.pageMargin)
    readonly property real radius: Units.f(barModel.pageRadius)

    Item {
        id: frame
        objectName: "promoBarFrame"
        visible: barModel.count > 0
        width: Math.min(barModel.pageSide, bar.width - bar.margins.left - bar.margins.right)
        height: Math.min(barModel.pageSide, bar.height - bar.margins.top - bar.margins.bottom)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: bar.margins.bottom
        clip: true

        ListView {
            id: pager
            objectName: "keyPager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            interactive: barModel.interactive
            // The pages beside the shown one are built in advance, so a turn never waits for them.
            cacheBuffer: Math.max(0, width)
            model: barModel
            // Where the pager stands, in pages: the model derives the current index and restarts the timer.
            onContentXChanged: if (width > 0) barModel.position = (contentX - originX) / width
            onWidthChanged: if (barModel.count > 0) positionViewAtIndex(Math.round(barModel.position), ListView.Beginning)
            delegate: Loader {
                id: page
                required property string kind
                required property var promotion
                required property var cards
                required property var cells
                required property bool singleCard
                required property string accessibleName
                width: pager.width
                height: pager.height
                Accessible.name: accessibleName
                sourceComponent: kind === "promotion" ? promotionPage : kind === "group" ? groupPage : null

                Component {
                    id: promotionPage
                    WidgetPromo {
                        name: page.promotion.name ?? ""
                        tags: page.promotion.tags ?? []
                        imageUrl: page.promotion.imageUrl ?? ""
                        single: barModel.singlePromotion
                    }
                }
                Component {
                    id: groupPage
                    Item {
                        // The cards stay clear of the indicator.
                        Item {
                            id: area
                            anchors.top: parent.top
                            anchors.left: parent.left
                            anchors.right: parent.right
                            height: parent.height - Units.h(barModel.indicatorOffset) - 20 - Units.h(20)
                            readonly property real gapW: Units.w(10)
                            readonly property real gapH: Units.h(10)
                            readonly property real cellHeight: (height - gapH) / 2
                            readonly property real cardWidth: Math.floor(Math.min((width - gapW) / 2, cellHeight * barModel.gridCardRatio))
                            readonly property real rowLeft: Math.round((width - 2 * cardWidth - gapW) / 2)

                            WidgetRecommendation {
                                visible: page.singleCard
                                anchors.centerIn: parent
                                height: Math.round(width / barModel.singleCardRatio)
                                width: Math.floor(Math.min(area.height * barModel.singleCardRatio, area.width))
                                recommendation: page.singleCard ? page.cards[0] ?? ({}) : ({})
                                single: true
                                sizeGroup: barModel.sizeGroup
                                backdrop: bar.backdrop
                            }
                            Repeater {
                                model: page.singleCard ? [] : page.cells
                                WidgetRecommendation {
                                    required property var modelData
                                    x: area.rowLeft + modelData.column * (area.cardWidth + area.gapW)
                                    y: Math.round(modelData.row * (area.cellHeight + area.gapH) + (area.cellHeight - height) / 2)
                                    width: area.cardWidth
                                    height: Math.round(Math.min(area.cellHeight, width / barModel.gridCardRatio))
                                    recommendation: page.cards[modelData.index] ?? ({})
                                    single: false
                                    sizeGroup: barModel.sizeGroup
                                    backdrop: bar.backdrop
                                }
                            }
                        }
                    }
                }
            }
        }

        NumberAnimation {
            id: turn
            target: pager
            property: "contentX"
            easing.type: Easing.InOutQuad
        }
        Connections {
            target: barModel
            function onJumpRequested(page) {
                turn.stop()
                pager.positionViewAtIndex(page, ListView.Beginning)
            }
            function onAnimateRequested(page, durationMs) {
                turn.stop()
                turn.from = pager.contentX
                turn.to = pager.originX + page * pager.width
                turn.duration = durationMs
                turn.start()
            }
        }

        WidgetSliderIndicator {
            objectName: "promoBarIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.h(barModel.indicatorOffset)
            count: barModel.count
            currentIndex: barModel.currentIndex
        }

        WidgetCornerMask {
            anchors.fill: parent
            radius: bar.radius
            color: bar.backdrop
        }
    }

    Component.onCompleted: if (barModel.count > 0) pager.positionViewAtIndex(barModel.startPage, ListView.Beginning)
}
