import QtQuick

// Developer screens' text: Roboto, white unless told otherwise.
Text {
    color: "white"
    font.family: "Roboto"
    font.pixelSize: 16
    wrapMode: Text.Wrap
}
