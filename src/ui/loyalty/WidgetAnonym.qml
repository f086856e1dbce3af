import QtQuick
import QtQuick.Layouts
import Dalvi

// The card for a guest without a loyalty client: the POS's greeting, its
// loyalty text with the numbers in the brand colour, and the QR code to join.
Rectangle {
    id: card
    objectName: "WidgetAnonym"
    property LoyaltyCardsModel model
    property string symbology: model.qrSymbology
    visible: model.anonymVisible
    implicitHeight: model.anonymVisible ? Units.h(model.anonymHeight) : 0
    radius: 10
    color: model.cardColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Units.w(20)
        anchors.rightMargin: Units.w(20)
        anchors.topMargin: Units.h(20)
        anchors.bottomMargin: Units.h(20)
        spacing: 0
        Item {
            id: texts
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                DesignText {
                    id: greeting
                    width: parent.width
                    visible: text !== ""
                    text: card.model.anonymGreeting
                    textStyle: card.model.messageStyle
                    color: card.model.messageColor
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Item {
                    width: 1
                    height: Units.h(20)
                    visible: card.model.anonymText !== "" && card.model.anonymGreeting !== ""
                }
                // A long text shrinks (to half its size at most) rather than leave the card.
                DesignText {
                    objectName: "anonymText"
                    width: parent.width
                    height: Math.min(implicitHeight, texts.height - (greeting.visible ? greeting.height + Units.h(20) : 0))
                    visible: card.model.anonymText !== ""
                    textFormat: Text.StyledText
                    text: card.model.anonymStyledText
                    textStyle: card.model.nameStyle
                    color: card.model.messageColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.0
                    fontSizeMode: Text.Fit
                    minimumPixelSize: Math.max(1, Math.floor(font.pixelSize / 2))
                }
            }
        }
        Item { Layout.preferredWidth: Units.w(20); visible: card.model.showQr }
        WidgetBarcode {
            objectName: "anonymQr"
            visible: card.model.showQr
            value: card.model.qrData
            symbology: card.symbology
            // The square keeps inside the card on every screen.
            readonly property real side: Math.min(Units.f(card.model.qrSize), row.height)
            Layout.preferredWidth: side
            Layout.preferredHeight: side
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
