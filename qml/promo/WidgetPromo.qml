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
        id: card
        name: root.name
        tags: root.tags
        imageUrl: root.imageUrl
        single: root.single
    }

    Loader {
        anchors.fill: parent
        sourceComponent: card.layout === "classic" ? classicCard : card.layout === "modern" ? modernCard : basicCard
    }

    Component {
        id: basicCard
        Item {
            WidgetPromoImage { anchors.fill: parent; card: card }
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
                            model: card.labels
                            WidgetPromoLabel { card: card; entry: modelData; maximumWidth: area.width }
                        }
                    }
                    WidgetPromoName {
                        objectName: "promoName"
                        x: -WidgetPromoName.overhang
                        y: basicLabels.height + (card.labels.length > 0 ? Units.h(10) : 0)
                        width: area.width + 2 * WidgetPromoName.overhang
                        height: area.height - y
                        name: root.name
                        lineLimit: card.nameLineLimit
                    }
                }
                Item { Layout.preferredHeight: 20 + card.bottomGap }
            }
        }
    }

    Component {
        id: classicCard
        Rectangle {
            color: card.backgroundColor
            WidgetPromoImage { anchors.fill: parent; card: card }
            WidgetPromoImageToneClassic { anchors.fill: parent; card: card }
            // The thin frame: a top line, the sides, and two short lines in from the bottom corners.
            Item {
                anchors.fill: parent
                anchors.margins: 20
                Rectangle { x: 0; y: 0; width: parent.width; height: Units.h(1.5); color: card.frameColor }
                Rectangle { x: 0; y: 0; width: Units.w(1.5); height: parent.height; color: card.frameColor }
                Rectangle { x: parent.width - width; y: 0; width: Units.w(1.5); height: parent.height; color: card.frameColor }
                Rectangle { x: 0; y: parent.height - height; width: Units.w(100); height: Units.h(1.5); color: card.frameColor }
                Rectangle { x: parent.width - width; y: parent.height - height; width: Units.w(100); height: Units.h(1.5); color: card.frameColor }
            }
            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: Units.w(20)
                anchors.rightMargin: Units.w(20)
                spacing: 0
                Item { Layout.preferredHeight: Units.h(30) }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Units.h(5)
                    Layout.bottomMargin: Units.h(25)
                    spacing: Units.w(5)
                    Item { Layout.fillWidth: true }
                    Repeater {
                        model: card.labels
                        WidgetPromoLabel { card: card; entry: modelData }
                    }
                    Item { Layout.preferredWidth: 15 }
                }
                Item {
                    id: classicName
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    WidgetPromoName {
                        objectName: "promoName"
                        x: 25 - WidgetPromoName.overhang
                        y: Math.max(0, (parent.height - 20 - contentHeight) / 2)
                        width: parent.width - 50 + 2 * WidgetPromoName.overhang
                        height: parent.height - 20
                        name: root.name
                        lineLimit: card.nameLineLimit
                    }
                }
            }
        }
    }

    Component {
        id: modernCard
        Item {
            WidgetPromoImage { anchors.fill: parent; anchors.margins: 10; card: card }
            // The tone: black at the top fading out over the upper part of the card.
            Rectangle {
                x: 10
                y: 10
                width: parent.width - 20
                height: (parent.height - 20) * card.modernToneFraction
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#ff000000" }
                    GradientStop { position: 1.0; color: "#00000000" }
                }
            }
            // Frame marks at the corners and down the sides.
            Rectangle { x: 0; y: 0; width: 45; height: 2; color: card.frameColor }
            Rectangle { x: parent.width - width; y: 0; width: 45; height: 2; color: card.frameColor }
            Rectangle { x: 0; y: 0; width: 2; height: parent.height; color: card.frameColor }
            Rectangle { x: parent.width - width; y: 0; width: 2; height: parent.height; color: card.frameColor }
            Rectangle { x: 0; y: parent.height - height; width: 20; height: 2; color: card.frameColor }
            Rectangle { x: parent.width - width; y: parent.height - height; width: 20; height: 2; color: card.frameColor }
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
                        x: 35 - WidgetPromoName.overhang
                        width: parent.width - 70 + 2 * WidgetPromoName.overhang
                        height: root.height
                        name: root.name
                        lineLimit: card.nameLineLimit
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
                        model: card.labels
                        WidgetPromoLabel {
                            anchors.horizontalCenter: parent.horizontalCenter
                            card: card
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
