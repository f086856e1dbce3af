import QtQuick
import Dalvi

// Temporary home screen: pairing state and the lines of the current context.
Rectangle {
    color: Design.configSwitch(Design.basic.colorPlainFFFFFF, Design.classic.colorBasic080808, Design.modern.colorGeneralFF6060)

    Column {
        anchors.centerIn: parent
        spacing: Units.h(16)

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: HomeViewModel.pairingText
            color: Design.configSwitch(Design.basic.color101010, Design.classic.colorBasicF8F8F8, Design.modern.colorBasic202020)
            font.family: "Roboto"
            font.pixelSize: Units.f(32)
        }

        Repeater {
            model: HomeViewModel.contextLines
            delegate: Text {
                required property string modelData
                anchors.horizontalCenter: parent.horizontalCenter
                text: modelData
                color: Design.configSwitch(Design.basic.color101010, Design.classic.colorBasicF8F8F8, Design.modern.colorBasic202020)
                font.family: "Roboto"
                font.pixelSize: Units.f(20)
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: HomeViewModel.contextLines.length === 0
            text: "Заказа нет"
            color: Design.configSwitch(Design.basic.colorDark606060, Design.classic.colorDark808080, Design.modern.colorDark583030)
            font.family: "Roboto"
            font.pixelSize: Units.f(20)
        }
    }
}
