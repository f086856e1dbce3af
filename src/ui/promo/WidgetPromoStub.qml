import QtQuick
import Dalvi

// The picture a promotion shows without an image of its own or when its image
// fails: fitted to the width and standing on the bottom edge.
Item {
    id: stub
    property PromoCardModel card
    clip: true
    Image {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: source !== ""
        source: stub.card.stubSource
        fillMode: Image.PreserveAspectFit
        sourceSize.width: width
        asynchronous: true
    }
    WidgetNetworkImage {
        anchors.fill: parent
        fit: WidgetNetworkImage.FitWidthBottom
        source: stub.card.stubNetworkUrl !== "" && !stub.card.stubIsSvg ? stub.card.stubNetworkUrl : ""
    }
}
