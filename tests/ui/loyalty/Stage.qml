import QtQuick
import Dalvi

// The order layout's left panel with both loyalty cards, and promotion cards
// beside it, for pictures of every preset and theme.
Rectangle {
    id: stage
    property string pictureUrl
    color: Design.configSwitch(Design.basic.basic_1, Design.classic.basic_1, Design.modern.basic_1)

    LoyaltyCardsModel { id: cards }

    Column {
        id: left
        x: Units.w(20)
        y: Units.h(20)
        width: Units.w(340)
        spacing: Units.h(20)
        WidgetClient { objectName: "client"; width: parent.width; model: cards }
        WidgetAnonym { objectName: "anonym"; width: parent.width; model: cards }
    }
    Row {
        anchors.left: left.right
        anchors.leftMargin: Units.w(20)
        y: Units.h(20)
        height: stage.height - Units.h(40)
        spacing: Units.w(20)
        WidgetPromo {
            objectName: "promoStub"
            width: Units.w(290)
            height: parent.height
            name: "!code!MORS2!code! Второй морс — @GENERAL@в подарок@GENERAL@"
            tags: ["Акция", "Новинка"]
            imageUrl: ""
        }
        WidgetPromo {
            objectName: "promoPicture"
            width: Units.w(290)
            height: parent.height
            name: "Скидка 10%\\nна @SECONDARY@десерты@SECONDARY@ до 12:00 каждый день"
            tags: ["Выгодно"]
            imageUrl: stage.pictureUrl
            single: true
        }
    }
}
