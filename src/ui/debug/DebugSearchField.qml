import QtQuick
import QtQuick.Controls.Basic

// The search field of the developer screens, hint "Поиск".
TextField {
    id: search
    objectName: "search"
    signal searchEdited(string text)
    placeholderText: "Поиск"
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
    color: "white"
    font.family: "Roboto"
    font.pixelSize: 18
    background: Rectangle {
        color: Qt.rgba(1, 1, 1, 0.08)
        radius: 4
        border.width: search.activeFocus ? 1 : 0
        border.color: "#F44336"
    }
    onTextChanged: searchEdited(text)
}
