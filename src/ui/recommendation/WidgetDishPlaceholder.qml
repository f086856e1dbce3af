import QtQuick
import Dalvi

// The dish picture shown when a dish has none or its picture fails: the
// design's placeholder filling its box, or the built-in stub at the card's width.
Item {
    id: root
    objectName: "WidgetDishPlaceholder"
    property RecommendationCardModel card
    Image {
        anchors.fill: parent
        source: root.card ? root.card.placeholderSource : ""
        fillMode: root.card && root.card.placeholderFills ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        sourceSize.width: width
        smooth: true
        asynchronous: true
    }
}
