import QtQuick
import Dalvi

// The idle slideshow: the greeting images, one per page, endlessly, moving on
// every 6 seconds, with the page indicator at the bottom.
Rectangle {
    id: idle
    color: HomeViewModel.look.pageColor

    WidgetIdleModel {
        id: slides
        images: HomeViewModel.idleImages
        active: idle.visible
        onScrollRequested: function(jumpTo, animateTo) {
            if (jumpTo >= 0)
                pager.positionViewAtIndex(jumpTo, ListView.Beginning)
            move.from = pager.contentX
            move.to = animateTo * pager.width
            move.start()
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
        // Endless in practice: pages repeat the images.
        model: slides.count > 1 ? 1000000 : slides.count
        cacheBuffer: width
        onContentXChanged: if (width > 0) slides.setPosition(contentX / width)
        delegate: Item {
            id: page
            required property int index
            width: pager.width
            height: pager.height
            readonly property string url: slides.imageAt(index)
            Image {
                anchors.fill: parent
                source: page.url
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                onStatusChanged: if (status === Image.Error) HomeViewModel.imageFailed(page.url, false)
            }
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
