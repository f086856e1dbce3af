import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dalvi

// Wraps the app's root. With the design overlay on, the app runs in a column
// 390 wide with the mock-up frame laid over it and a control panel below.
Item {
    id: wrapper
    default property alias content: appHolder.data
    property alias overlay: figma

    FigmaOverlayModel { id: figma }

    // The stage: the app alone, or in the narrow column when the overlay is on.
    Item {
        id: stage
        objectName: "figmaStage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: figma.enabled && figma.panelVisible ? parent.height - panel.height : parent.height
        clip: figma.enabled

        Item {
            id: appHolder
            width: figma.enabled ? 390 : parent.width
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Image {
            objectName: "figmaPicture"
            visible: figma.enabled && figma.hasPicture
            source: figma.picture
            width: 430
            fillMode: Image.PreserveAspectFit
            anchors.horizontalCenter: parent.horizontalCenter
            y: figma.topOffset
            opacity: figma.alpha
            enabled: false // never takes touches
        }

        Rectangle {
            visible: figma.enabled && !figma.panelVisible
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: 40
            height: 40
            radius: 20
            color: "#F44336"
            DebugText { anchors.centerIn: parent; text: "▲"; font.pixelSize: 18 }
            MouseArea { anchors.fill: parent; onClicked: figma.panelVisible = true }
        }
    }

    Rectangle {
        id: panel
        objectName: "figmaPanel"
        visible: figma.enabled && figma.panelVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? panelColumn.implicitHeight + 16 : 0
        color: "#F44336"
        onHeightChanged: if (height > 0) figma.panelHeight = height

        ColumnLayout {
            id: panelColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            spacing: 4

            BusyIndicator {
                visible: figma.loading
                running: figma.loading
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 32
                implicitHeight: 32
            }
            DebugText {
                visible: !figma.loading && !figma.hasPicture && text !== ""
                text: figma.errorText
                Layout.fillWidth: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                opacity: !figma.loading && figma.hasPicture ? 1 : 0
                enabled: opacity > 0
                spacing: 2

                DebugFlatButton {
                    Layout.alignment: Qt.AlignRight
                    text: "▼"
                    textColor: "white"
                    onClicked: figma.panelVisible = false
                }
                RowLayout {
                    Layout.fillWidth: true
                    DebugText { text: "top offset"; font.pixelSize: 14; wrapMode: Text.NoWrap }
                    HoldButton { label: "−"; plus: false }
                    Slider {
                        Layout.fillWidth: true
                        from: -2000
                        to: 4000
                        value: figma.topOffset
                        onMoved: figma.topOffset = value
                    }
                    HoldButton { label: "+"; plus: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    DebugText { text: "alpha " + figma.alphaText; font.pixelSize: 14; wrapMode: Text.NoWrap }
                    Slider {
                        Layout.fillWidth: true
                        from: 0
                        to: 1
                        stepSize: 0.01
                        value: figma.alpha
                        onMoved: figma.alpha = value
                    }
                }
            }
        }
    }

    component HoldButton: Rectangle {
        id: hold
        property string label
        property bool plus
        implicitWidth: 36
        implicitHeight: 36
        radius: 18
        color: holdArea.pressed ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(1, 1, 1, 0.15)
        DebugText { anchors.centerIn: parent; text: hold.label; font.pixelSize: 20 }
        MouseArea {
            id: holdArea
            anchors.fill: parent
            onPressed: figma.touchDown(hold.plus)
            onReleased: figma.touchUp()
            onCanceled: figma.touchUp()
        }
    }
}
