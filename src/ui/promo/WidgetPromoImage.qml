import QtQuick
import Dalvi

// The card's background: the promotion's picture fitted to the width on the
// bottom edge, a shimmer while it loads, the stub without a picture or when
// it fails (the card then reports it, and the promotion leaves the carousel).
Item {
    id: root
    property PromoCardModel card
    clip: true

    WidgetPromoStub {
        anchors.fill: parent
        card: root.card
        visible: !root.card.hasImage || picture.status === WidgetNetworkImage.Error
    }
    WidgetShimmerPlaceholder {
        anchors.fill: parent
        visible: root.card.hasImage && picture.status === WidgetNetworkImage.Loading
    }
    WidgetNetworkImage {
        id: picture
        anchors.fill: parent
        fit: WidgetNetworkImage.FitWidthBottom
        source: root.card.hasImage ? root.card.imageUrl : ""
        onFailed: function (error) {
            root.card.imageLoadFailed(error)
            root.card.imageErrorShown(error)
        }
    }
}
