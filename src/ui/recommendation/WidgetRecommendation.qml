import QtQuick
import QtQuick.Layouts
import Dalvi

// One recommended dish: its picture (the placeholder without one or when it
// fails), its name at the carousel's common size, its portion and price. The
// background is the picture's colour when the design asks for it.
Rectangle {
    id: root
    objectName: "WidgetRecommendation"
    // The recommendation as the carousel hands it over, whether it is alone on its page, the
    // carousel's shared name size, and the colour behind the card (for its rounded corners).
    property var recommendation: ({})
    property bool single: false
    property TextSizeGroup sizeGroup
    property color backdrop: "transparent"
    readonly property alias card: dishCard

    RecommendationCardModel {
        id: dishCard
        recommendation: root.recommendation
        single: root.single
        sizeGroup: root.sizeGroup
        cardWidth: root.width
        nameWidth: nameBox.width
        nameHeight: nameBox.height
    }

    color: dishCard.backgroundColor
    implicitHeight: width / dishCard.aspectRatio

    Item {
        id: picture
        objectName: "dishPicture"
        width: parent.width
        height: dishCard.pictureHeight
        clip: true
        Image {
            id: photo
            objectName: "dishPhoto"
            anchors.centerIn: parent
            width: parent.width
            // Covering: the whole box, cropped; otherwise the full width at the picture's own ratio.
            height: dishCard.pictureCovers || implicitWidth <= 0 ? parent.height : width * implicitHeight / implicitWidth
            visible: !dishCard.showPlaceholder
            source: dishCard.showPlaceholder ? "" : dishCard.imageSource
            fillMode: dishCard.pictureCovers ? Image.PreserveAspectCrop : Image.Stretch
            sourceSize: dishCard.pictureCovers ? Qt.size(Math.ceil(width), Math.ceil(height)) : Qt.size(Math.ceil(width), 0)
            asynchronous: true
            smooth: true
            onStatusChanged: if (status === Image.Error) dishCard.imageFailed = true
        }
        WidgetShimmerPlaceholder {
            anchors.fill: parent
            visible: !dishCard.showPlaceholder && photo.status === Image.Loading
        }
        WidgetDishPlaceholder {
            anchors.fill: parent
            visible: dishCard.showPlaceholder
            card: dishCard
        }
    }

    ColumnLayout {
        anchors.top: picture.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: dishCard.padding
        anchors.rightMargin: dishCard.padding
        anchors.bottomMargin: dishCard.padding
        spacing: 0
        Item { Layout.preferredHeight: dishCard.padding }
        Item {
            id: nameBox
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The lines the model broke and cut for the box, drawn as they are.
            Text {
                objectName: "dishName"
                anchors.fill: parent
                text: dishCard.shownName
                textFormat: Text.PlainText
                font: dishCard.nameFont
                color: dishCard.nameColor
                lineHeightMode: Text.FixedHeight
                lineHeight: dishCard.nameLineHeight
                wrapMode: Text.NoWrap
                verticalAlignment: Text.AlignTop
            }
        }
        Item { Layout.preferredHeight: 10 }
        // Portion and price on one baseline: anchored, so neither keeps a height from before it was shown.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: dishCard.rowLineHeight
            Text {
                id: portion
                objectName: "dishSize"
                anchors.left: parent.left
                anchors.baseline: price.baseline
                width: Math.min(implicitWidth, Math.max(0, parent.width - price.implicitWidth - dishCard.sizeGap))
                visible: dishCard.sizeVisible
                text: dishCard.sizeText
                textFormat: Text.PlainText
                font: dishCard.sizeFont
                color: dishCard.sizeColor
                elide: Text.ElideRight
            }
            Text {
                id: price
                objectName: "dishPrice"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.StyledText
                text: dishCard.priceStyledText
                font: dishCard.priceFont
            }
        }
        Item { Layout.preferredHeight: dishCard.bottomGap }
    }

    // Rounded to the design's corner without a rounded clip.
    WidgetCornerMask {
        anchors.fill: parent
        radius: dishCard.radius
        color: root.backdrop
    }
}
