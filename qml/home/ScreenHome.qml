import QtQuick
import Dalvi
import Dalvi.Core

// Temporary home screen: pairing state and the lines of the current context.
Rectangle {
    color: "#202020"

    Column {
        anchors.centerIn: parent
        spacing: Units.h(16)

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: HomeViewModel.pairingText
            color: "#ffffff"
            font.family: "Roboto"
            font.pixelSize: Units.f(32)
        }

        Repeater {
            model: HomeViewModel.contextLines
            delegate: Text {
                required property string modelData
                anchors.horizontalCenter: parent.horizontalCenter
                text: modelData
                color: "#d0d0d0"
                font.family: "Roboto"
                font.pixelSize: Units.f(20)
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: HomeViewModel.contextLines.length === 0
            text: "Заказа нет"
            color: "#808080"
            font.family: "Roboto"
            font.pixelSize: Units.f(20)
        }
    }
}
