import QtQuick
import QtQuick.Layouts
import Dalvi

// One promotion page of the carousel: its picture, its tags as labels and its
// fitted, marked-up name, in the layout of the active preset.
Item {
    id: root
    objectName: "WidgetPromo"
    // The promotion and whether the carousel holds only this one.
    property string name
    property var tags: []
    property string imageUrl
    property bool single: false

    PromoCardModel {
        id: promoCard
        name: root.name
        tags: root.tags
        imageUrl: root.imageUrl
        single: root.single
    }

    Loader {
        anchors.fill: parent
        sourceComponent: promoCard.layout === "classic" ? classicCard : promoCard.layout === "modern" ? modernCard : basicCard
    }

    Component {
        id: basicCard
        Item {
            WidgetPromoImage { anchors.fill: parent; card: promoCard }
            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: Units.w(20)
                anchors.rightMargin: Units.w(20)
                spacing: 0
                Item { Layout.preferredHeight: Units.h(20) }
                Item {
                    id: area
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Flow {
                        id: basicLabels
                        width: parent.width
                        spacing: Units.w(5)
                        Repeater {
                            model: promoCard.labels
                            WidgetPromoLabel { card: promoCard; entry: modelData; maximumWidth: area.width }
                        }
                    }
                    WidgetPromoName {
                        objectName: "promoName"
                        x: -overhang
                        y: basicLabels.height + (promoCard.labels.length > 0 ? Units.h(10) : 0)
                        width: area.width + 2 * overhang
                        height: area.height - y
                        name: root.name
                        lineLimit: promoCard.nameLineLimit
                    }
                }
                Item { Layout.preferredHeight: 20 + promoCard.bottomGap }
            }
        }
    }

    Component {
        id: classicCard
        Rectangle {
            color: promoCard.backgroundColor
            WidgetPromoImage { anchors.fill: parent; card: promoCard }
            WidgetPromoImageToneClassic { anchors.fill: parent; card: promoCard }
            // The thin frame: a top line, the sides, and two short lines in from the bottom corners.
            Item {
                anchors.fill: parent
                anchors.margins: 20
                Rectangle { x: 0; y: 0; width: parent.width; height: Units.h(1.5); color: promoCard.frameColor }
                Rectangle { x: 0; y: 0; width: Units.w(1.5); height: parent.height; color: promoCard.frameColor }
                Rectangle { x: parent.width - width; y: 0; width: Units.w(1.5); height: parent.height; color: promoCard.frameColor }
                Rectangle { x: 0; y: parent.height - height; width: Units.w(100); height: Units.h(1.5); color: promoCard.frameColor }
                Rectangle { x: parent.width - width; y: parent.height - height; width: Units.w(100); height: Units.h(1.5); color: promoCard.frameColor }
            }
            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: Units.w(20)
                anchors.rightMargin: Units.w(20)
                spacing: 0
                Item { Layout.preferredHeight: Units.h(30) }
                // Aligned right, 15 after the last label (the labels' own spacing stays between them).
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Units.h(5)
                    Layout.bottomMargin: Units.h(25)
                    spacing: 0
                    Item { Layout.fillWidth: true }
                    Row {
                        objectName: "promoLabels"
                        spacing: Units.w(5)
                        Repeater {
                            model: promoCard.labels
                            WidgetPromoLabel { card: promoCard; entry: modelData }
                        }
                    }
                    Item { Layout.preferredWidth: 15 }
                }
                Item {
                    id: classicName
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    WidgetPromoName {
                        objectName: "promoName"
                        x: 25 - overhang
                        y: Math.max(0, (parent.height - 20 - contentHeight) / 2)
                        width: parent.width - 50 + 2 * overhang
                        height: parent.height - 20
                        name: root.name
                        lineLimit: promoCard.nameLineLimit
                    }
                }
            }
        }
    }

    Component {
        id: modernCard
        Item {
            WidgetPromoImage { anchors.fill: parent; anchors.margins: 10; card: promoCard }
            // The tone: black at the top fading out over the upper part of the promoCard.
            Rectangle {
                x: 10
                y: 10
                width: parent.width - 20
                height: (parent.height - 20) * promoCard.modernToneFraction
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#ff000000" }
                    GradientStop { position: 1.0; color: "#00000000" }
                }
            }
            // Frame marks at the corners and down the sides.
            Rectangle { x: 0; y: 0; width: 45; height: 2; color: promoCard.frameColor }
            Rectangle { x: parent.width - width; y: 0; width: 45; height: 2; color: promoCard.frameColor }
            Rectangle { x: 0; y: 0; width: 2; height: parent.height; color: promoCard.frameColor }
            Rectangle { x: parent.width - width; y: 0; width: 2; height: parent.height; color: promoCard.frameColor }
            Rectangle { x: 0; y: parent.height - height; width: 20; height: 2; color: promoCard.frameColor }
            Rectangle { x: parent.width - width; y: parent.height - height; width: 20; height: 2; color: promoCard.frameColor }
            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.topMargin: 20
                spacing: 0
                // The name takes the height it needs; two lines at most.
                Item {
                    id: modernName
                    Layout.fillWidth: true
                    Layout.preferredHeight: modernNameItem.contentHeight
                    WidgetPromoName {
                        id: modernNameItem
                        objectName: "promoName"
                        x: 35 - overhang
                        width: parent.width - 70 + 2 * overhang
                        height: root.height
                        name: root.name
                        lineLimit: promoCard.nameLineLimit
                    }
                }
                Item { Layout.preferredHeight: 10 }
                Column {
                    id: modernLabels
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: Units.h(5)
                    clip: true
                    Repeater {
                        model: promoCard.labels
                        WidgetPromoLabel {
                            anchors.horizontalCenter: parent.horizontalCenter
                            card: promoCard
                            entry: modelData
                            maximumWidth: modernLabels.width
                        }
                    }
                }
                Item { Layout.preferredHeight: 30 }
            }
        }
    }
}
