import QtQuick
import Dalvi

// Two promotion labels of one card, as the card lays them out in a column.
Rectangle {
    color: "#404040"
    PromoCardModel { id: promoCard; tags: ["Акция", "Новинка"] }
    Column {
        x: 20
        y: 20
        spacing: 10
        Repeater {
            model: promoCard.labels
            WidgetPromoLabel { objectName: "label"; card: promoCard; entry: modelData }
        }
    }
}
