import QtQuick
import Dalvi

// The guest's picture in a circle: from the network when the client has one,
// the design's placeholder while it loads, when it fails and when there is none.
Item {
    id: root
    property LoyaltyCardsModel model
    property real size: Units.f(50)
    property real margin: 0
    implicitWidth: size + 2 * margin
    implicitHeight: size + 2 * margin

    readonly property bool pictureShown: avatar.status === WidgetNetworkImage.Ready
    readonly property bool placeholderFromNetwork: model.placeholderNetworkUrl !== "" && !model.placeholderIsSvg
                                                   && placeholderNet.status !== WidgetNetworkImage.Error

    // The placeholder lies on its own colour inside the circle.
    Rectangle {
        x: root.margin
        y: root.margin
        width: root.size
        height: root.size
        radius: width / 2
        color: root.model.placeholderBackground
        visible: !root.pictureShown
        Image {
            anchors.fill: parent
            visible: !root.placeholderFromNetwork
            source: root.model.placeholderSource
            sourceSize: Qt.size(width, height)
            fillMode: Image.PreserveAspectCrop
            smooth: true
            asynchronous: true
        }
        WidgetNetworkImage {
            id: placeholderNet
            anchors.fill: parent
            circular: true
            source: root.model.placeholderNetworkUrl !== "" && !root.model.placeholderIsSvg ? root.model.placeholderNetworkUrl : ""
        }
    }
    WidgetNetworkImage {
        id: avatar
        x: root.margin
        y: root.margin
        width: root.size
        height: root.size
        circular: true
        fit: WidgetNetworkImage.Cover
        source: root.model.avatarUrl
    }
}
