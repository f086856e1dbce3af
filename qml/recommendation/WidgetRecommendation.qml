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
            Text {
                objectName: "dishName"
                anchors.fill: parent
                text: dishCard.nameText
                font: dishCard.nameFont
                color: dishCard.nameColor
                lineHeightMode: Text.FixedHeight
                lineHeight: dishCard.nameLineHeight
                maximumLineCount: dishCard.nameMaxLines
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                verticalAlignment: Text.AlignTop
            }
        }
        Item { Layout.preferredHeight: 10 }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: dishCard.rowLineHeight
            spacing: 0
            Text {
                objectName: "dishSize"
                visible: dishCard.sizeVisible
                text: dishCard.sizeText
                font: dishCard.sizeFont
                color: dishCard.sizeColor
                maximumLineCount: 1
            }
            Item { Layout.preferredWidth: dishCard.sizeGap; visible: dishCard.sizeVisible }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "dishPrice"
                textFormat: Text.StyledText
                text: dishCard.priceStyledText
                font: dishCard.priceFont
                maximumLineCount: 1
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
