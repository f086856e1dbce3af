import QtQuick
import Dalvi

// An SVG asset tinted with one colour (by default the preset's icon colour),
// drawn by the C++ image provider so it shows on the software renderer.
Item {
    id: icon
    property string asset
    property real size: 32
    property color color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2, Design.modern.basic_3)
    signal tap()
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.ceil(icon.size), Math.ceil(icon.size))
        source: icon.asset === "" ? "" : "image://tinted/" + String(icon.color).substring(1) + "/" + icon.asset
        cache: true
    }
    MouseArea {
        anchors.fill: parent
        onClicked: icon.tap()
    }
}
