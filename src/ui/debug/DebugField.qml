import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A labelled text field: white text with a white underline, red while focused.
// multiline: grows to five lines (addresses); an obscured field stays on one.
ColumnLayout {
    id: field
    property string label
    property string text
    property int echoMode: TextInput.Normal
    property int inputMethodHints: Qt.ImhNone
    property bool multiline: false
    readonly property bool focused: single.activeFocus || multi.activeFocus
    signal edited(string text)
    Layout.fillWidth: true
    spacing: 2

    // Text set from outside (a stored value, a cleared field) reaches both editors.
    onTextChanged: {
        if (single.text !== text)
            single.text = text
        if (multi.text !== text)
            multi.text = text
    }

    DebugText {
        text: field.label
        font.pixelSize: 14
        color: field.focused ? "#F44336" : "white"
    }
    TextField {
        id: single
        objectName: "input"
        visible: !field.multiline
        Layout.fillWidth: true
        echoMode: field.echoMode
        inputMethodHints: field.inputMethodHints
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 24
        font.weight: Font.Medium
        leftPadding: 0
        background: Rectangle {
            y: parent.height - height
            width: parent.width
            height: single.activeFocus ? 2 : 1
            color: single.activeFocus ? "#F44336" : "white"
        }
        onTextEdited: {
            field.text = text
            field.edited(text)
        }
    }
    TextArea {
        id: multi
        visible: field.multiline
        Layout.fillWidth: true
        Layout.maximumHeight: font.pixelSize * 1.3 * 5 + topPadding + bottomPadding
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 24
        font.weight: Font.Medium
        wrapMode: TextEdit.WrapAnywhere
        leftPadding: 0
        background: Rectangle {
            y: parent.height - height
            width: parent.width
            height: multi.activeFocus ? 2 : 1
            color: multi.activeFocus ? "#F44336" : "white"
        }
        onTextChanged: {
            if (activeFocus && text !== field.text) {
                field.text = text
                field.edited(text)
            }
        }
    }
}
