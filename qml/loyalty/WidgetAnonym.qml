import QtQuick
import QtQuick.Layouts
import Dalvi

// The card for a guest without a loyalty client: the POS's greeting, its
// loyalty text with the numbers in the brand colour, and the QR code to join.
Rectangle {
    id: card
    objectName: "WidgetAnonym"
    property LoyaltyCardsModel model
    visible: model.anonymVisible
    implicitHeight: model.anonymVisible ? Units.h(model.anonymHeight) : 0
    radius: 10
    color: model.cardColor

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.w(20)
        anchors.rightMargin: Units.w(20)
        anchors.topMargin: Units.h(20)
        anchors.bottomMargin: Units.h(20)
        spacing: 0
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0
            DesignText {
                Layout.fillWidth: true
                visible: text !== ""
                text: card.model.anonymGreeting
                textStyle: card.model.messageStyle
                color: card.model.messageColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Item {
                Layout.preferredHeight: Units.h(20)
                visible: card.model.anonymText !== "" && card.model.anonymGreeting !== ""
            }
            DesignText {
                objectName: "anonymText"
                Layout.fillWidth: true
                visible: card.model.anonymText !== ""
                textFormat: Text.StyledText
                text: card.model.anonymStyledText
                textStyle: card.model.nameStyle
                color: card.model.messageColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
        Item { Layout.preferredWidth: Units.w(20); visible: card.model.showQr }
        WidgetBarcode {
            objectName: "anonymQr"
            visible: card.model.showQr
            value: card.model.qrData
            symbology: card.model.qrSymbology
            Layout.preferredWidth: Units.f(card.model.qrSize)
            Layout.preferredHeight: Units.f(card.model.qrSize)
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
