import QtQuick
import QtQuick.Layouts
import Dalvi

// The identified guest's card: avatar, greeting and name, the points column
// when the programme earns points, and below a divider the POS's message or
// the recommendations title. Nothing (height 0) without a client.
Rectangle {
    id: card
    objectName: "WidgetClient"
    property LoyaltyCardsModel model
    visible: model.clientVisible
    implicitHeight: model.clientVisible ? Units.h(model.clientHeight) : 0
    radius: 10
    color: model.cardColor

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.w(20)
        anchors.rightMargin: Units.w(20)
        anchors.topMargin: Units.h(20)
        anchors.bottomMargin: Units.h(20)
        spacing: 0

        RowLayout {
            id: top
            Layout.fillWidth: true
            // As high as its items: the divider inside fills this height, not the card's.
            Layout.fillHeight: false
            Layout.bottomMargin: card.model.showMessage ? Units.h(20) : 0
            spacing: 0
            Item { Layout.preferredWidth: Units.w(5) }
            WidgetProfileImage {
                model: card.model
                size: Units.f(50)
                Layout.alignment: Qt.AlignVCenter
            }
            Item { Layout.preferredWidth: Units.w(20) }
            ColumnLayout {
                Layout.fillWidth: true
                // Only what the avatar and the points leave: a long name is cut, it never squeezes the points.
                Layout.preferredWidth: 0
                spacing: 0
                Item { Layout.preferredHeight: Units.h(3) }
                DesignText {
                    Layout.fillWidth: true
                    text: card.model.greeting
                    textStyle: card.model.smallStyle
                    color: card.model.smallColor
                    horizontalAlignment: Text.AlignLeft
                }
                Item { Layout.preferredHeight: Units.h(6) }
                DesignText {
                    objectName: "clientName"
                    Layout.fillWidth: true
                    text: card.model.clientName
                    textStyle: card.model.nameStyle
                    color: card.model.nameColor
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
            }
            Item { Layout.preferredWidth: Units.w(30); visible: card.model.showPoints }
            WidgetAppDivider {
                isVertical: true
                Layout.fillHeight: true
                visible: card.model.showPoints
            }
            Item { Layout.preferredWidth: Units.w(30); visible: card.model.showPoints }
            ColumnLayout {
                visible: card.model.showPoints
                // The whole total when it fits in half the row (an amount is not cut while it
                // can be helped); the name takes the rest and is cut first.
                // Whole pixels: the layout rounds, and a fraction short cuts the last digit.
                readonly property real wanted: Math.ceil(Math.min(Math.max(Units.w(100), pointsText.implicitWidth), top.width / 2))
                Layout.minimumWidth: wanted
                Layout.fillWidth: false
                Layout.preferredWidth: wanted
                spacing: 0
                Item { Layout.preferredHeight: Units.h(3) }
                DesignText {
                    Layout.fillWidth: true
                    text: card.model.pointsLabel
                    textStyle: card.model.smallStyle
                    color: card.model.smallColor
                    horizontalAlignment: Text.AlignHCenter
                }
                Item { Layout.preferredHeight: Units.h(6) }
                DesignText {
                    id: pointsText
                    objectName: "clientPoints"
                    Layout.fillWidth: true
                    text: card.model.points
                    textStyle: card.model.nameStyle
                    color: card.model.nameColor
                    horizontalAlignment: Text.AlignHCenter
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
            }
        }
        WidgetAppDivider {
            Layout.fillWidth: true
            visible: card.model.showMessage
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: card.model.showMessage
            DesignText {
                anchors.fill: parent
                anchors.topMargin: Units.h(20)
                text: card.model.message
                textStyle: card.model.messageStyle
                color: card.model.messageColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
            }
        }
        Item { Layout.fillHeight: true; visible: !card.model.showMessage }
    }
}
