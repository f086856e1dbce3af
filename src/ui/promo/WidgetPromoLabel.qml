import QtQuick
import Dalvi

// One tag of a promotion card, in the preset's label look.
Rectangle {
    id: label
    property PromoCardModel card
    property var entry: ({})
    implicitHeight: card.labelHeight
    implicitWidth: Math.min(caption.implicitWidth + 2 * card.labelPadding, maximumWidth)
    property real maximumWidth: 10000
    radius: card.labelRadius
    color: entry.fill
    border.width: card.labelBorder
    border.color: entry.border
    DesignText {
        id: caption
        anchors.fill: parent
        anchors.leftMargin: label.card.labelPadding
        anchors.rightMargin: label.card.labelPadding
        anchors.topMargin: label.card.labelCaptionTop
        text: label.entry.text
        textStyle: label.card.labelStyle
        color: label.entry.textColor
        verticalAlignment: label.card.layout === "modern" ? Text.AlignTop : Text.AlignVCenter
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
}
