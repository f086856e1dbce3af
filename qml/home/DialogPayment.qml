import QtQuick
import Dalvi

// The payment panel over the home screen: the request to pay with a progress
// indicator, then the confirmation with a check mark and the points earned.
Rectangle {
    id: dialog
    readonly property var model: HomeViewModel.payment
    readonly property var look: HomeViewModel.look
    color: look.barrierColor

    // Taps stay on the panel.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panel
        objectName: "paymentPanel"
        anchors.centerIn: parent
        radius: 20
        color: dialog.look.panelColor
        width: Math.min(dialog.width, Math.max(Units.f(350), content.implicitWidth) + 2 * Units.f(30))
        height: content.implicitHeight + 2 * Units.f(30)

        Column {
            id: content
            anchors.centerIn: parent
            width: panel.width - 2 * Units.f(30)
            LookText {
                objectName: "paymentTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                look: dialog.look.title
                text: dialog.model.title
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: Units.h(dialog.model.gapAfterTitle) }
            Item {
                width: parent.width
                height: Math.max(Units.h(70), message.implicitHeight)
                Column {
                    id: message
                    anchors.centerIn: parent
                    width: parent.width
                    LookText {
                        objectName: "paymentMessage"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        look: dialog.look.message
                        text: dialog.model.message
                    }
                    Row {
                        objectName: "paymentPoints"
                        visible: dialog.model.showPoints
                        anchors.horizontalCenter: parent.horizontalCenter
                        LookText { id: pointsNumber; look: dialog.look.points; text: dialog.model.pointsText }
                        LookText {
                            anchors.baseline: pointsNumber.baseline
                            look: dialog.look.message
                            text: " " + dialog.model.pointsWord
                        }
                    }
                }
            }
            Item { width: 1; height: Units.h(dialog.model.gapAfterMessage) }
            Item {
                width: parent.width
                height: Units.f(50)
                // The check mark of a paid order, in the preset's success colour.
                Item {
                    objectName: "paymentDone"
                    visible: dialog.model.isPayed
                    anchors.centerIn: parent
                    width: Units.f(50); height: width
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: dialog.look.successColor
                    }
                    Rectangle {
                        x: parent.width * 0.24; y: parent.height * 0.50
                        width: parent.width * 0.26; height: Math.max(3, parent.width * 0.09); radius: height / 2
                        color: dialog.look.panelColor
                        transformOrigin: Item.Left
                        rotation: 45
                    }
                    Rectangle {
                        x: parent.width * 0.38; y: parent.height * 0.67
                        width: parent.width * 0.42; height: Math.max(3, parent.width * 0.09); radius: height / 2
                        color: dialog.look.panelColor
                        transformOrigin: Item.Left
                        rotation: -50
                    }
                }
                // The default progress animation: four dots turning about their centre.
                Item {
                    objectName: "paymentProgress"
                    visible: !dialog.model.isPayed
                    anchors.centerIn: parent
                    width: Units.f(30); height: width
                    Grid {
                        anchors.centerIn: parent
                        columns: 2
                        spacing: Units.f(6)
                        Repeater {
                            model: 4
                            Rectangle {
                                width: Units.f(12); height: width
                                radius: Design.isModern ? 0 : width / 2
                                color: Design.configSwitch(Design.basic.colorGeneralFF1E1E, Design.classic.colorGeneralD1B155,
                                                           Design.modern.colorSecondaryFFDC60)
                            }
                        }
                    }
                    RotationAnimation on rotation {
                        running: dialog.visible && !dialog.model.isPayed
                        from: 0; to: 360; duration: 1000; loops: Animation.Infinite
                    }
                }
            }
            Item { width: 1; height: Units.h(40) }
        }
    }
}
