import QtQuick
import Dalvi

// The page frame of the home screen and the idle view: the page colour under
// a stack of layers (the children), and the system bars' style judged from
// the brightness colour (the page colour unless given).
Rectangle {
    id: scaffold
    objectName: "WidgetAppScaffold"
    property color backgroundColor: Design.dialogPanelColor
    property color brightnessColor: backgroundColor
    // Off: the page leaves the system bars as they are.
    property bool setsSystemBars: true
    default property alias layers: body.data
    // What the platform is asked for (desktops ignore it).
    readonly property bool darkStatusBarIcons: setsSystemBars && style.darkIcons
    readonly property color navigationBarColor: Design.navigationBarColor

    color: backgroundColor

    SystemBarStyle {
        id: style
        brightnessColor: scaffold.brightnessColor
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
