import QtQuick
import Dalvi

// The idle slideshow: the greeting images, one per page, endlessly, moving on
// every 6 seconds, with the page indicator at the bottom. The pictures come
// through the shared image cache, preloaded by the model.
Rectangle {
    id: idle
    color: HomeViewModel.look.pageColor

    WidgetIdleModel {
        id: slides
        objectName: "idleSlides"
        images: HomeViewModel.idleImages
        active: idle.visible
        onScrollRequested: function(jumpTo, animateTo) {
            if (jumpTo >= 0) {
                move.stop()
                pager.contentX = jumpTo * pager.width
            }
            move.from = pager.contentX
            move.to = animateTo * pager.width
            move.start()
        }
        onImageFailed: function(url, error, whileDrawing) {
            HomeViewModel.imageFailed(url, whileDrawing, error)
        }
    }

    ListView {
        id: pager
        objectName: "idlePager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        interactive: slides.count > 1
        model: slides
        cacheBuffer: width
        onContentXChanged: if (width > 0) slides.setPosition(contentX / width)
        delegate: WidgetNetworkImage {
            objectName: "idlePage"
            required property string url
            required property int imageIndex
            width: pager.width
            height: pager.height
            fit: WidgetNetworkImage.Cover
            source: url
            onFailed: function(error) { slides.pageFailed(url, error, false) }
        }
        NumberAnimation {
            id: move
            target: pager
            property: "contentX"
            duration: 500
            easing.type: Easing.InOutQuad
        }
    }

    WidgetSliderIndicator {
        objectName: "idleIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.h(20)
        count: slides.count
        currentIndex: slides.currentIndex
    }
}
