import QtQuick
import Dalvi

// The toast: full width at the top, centred white text on the toast's colour; a tap closes it.
Rectangle {
    visible: Flushbar.visible
    height: label.implicitHeight + 32
    color: Flushbar.color

    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 16
        text: Flushbar.text
        color: "#ffffff"
        font.family: "Roboto"
        font.pixelSize: 16
        lineHeight: 1.5
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    TapHandler { onTapped: Flushbar.close() }
}
