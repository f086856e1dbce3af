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
        readonly property real padding: Units.f(30)
        // The natural width of every line, measured unwrapped on texts of their own (a wrapping text's
        // implicit width is not kept up to date): the panel grows with the widest and shrinks back with
        // it, and never reads its own width for it.
        readonly property real widestLine: Math.max(titleLine.implicitWidth, messageLine.implicitWidth,
                                                    points.visible ? points.implicitWidth : 0, progress.implicitWidth)
        LookText { id: titleLine; visible: false; look: dialog.look.title; text: dialog.model.title }
        LookText { id: messageLine; visible: false; look: dialog.look.message; text: dialog.model.message }
        // At least 350 wide, never wider than the screen leaves room for (longer lines wrap).
        width: Math.max(Units.f(350), Math.min(widestLine + 2 * padding, dialog.width - Units.w(80)))
        height: content.implicitHeight + 2 * padding

        Column {
            id: content
            x: panel.padding
            y: panel.padding
            width: panel.width - 2 * panel.padding
            LookText {
                id: title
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
                        id: messageText
                        objectName: "paymentMessage"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        look: dialog.look.message
                        text: dialog.model.message
                    }
                    Row {
                        id: points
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
                height: dialog.model.isPayed ? done.height : Units.f(50)
                // The check mark of a paid order, in the preset's success colour.
                WidgetAppIcon {
                    id: done
                    objectName: "paymentDone"
                    visible: dialog.model.isPayed
                    anchors.horizontalCenter: parent.horizontalCenter
                    asset: "assets/icons/promo_done.svg"
                    size: Units.f(50)
                    color: dialog.look.successColor
                }
                WidgetAppProgressIndicator {
                    id: progress
                    objectName: "paymentProgress"
                    visible: !dialog.model.isPayed
                    anchors.centerIn: parent
                }
            }
            Item { width: 1; height: Units.h(40) }
        }
    }
}
