import QtQuick
import Dalvi

// The underlined text field: an error line above (fading in), the text
// centred, the hint in capitals, and an underline in the error colour, the
// focus colour or dividerColor.
Column {
    id: field
    objectName: "WidgetAppField"
    property string hint
    property string errorText
    property bool showErrorText: true
    property bool isError: false
    property var textStyle: Design.textSwitch(Design.basic.basic, Design.classic.basic, Design.modern.basic)
    property color textColor: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_1, Design.modern.basic_3)
    property var hintStyle: textStyle
    property color hintColor: Design.dialogMutedColor
    property color dividerColor: Design.configSwitch(Design.basic.basic_2, Design.classic.secondary, Design.modern.basic_3)
    property real dividerTopPadding: 0
    property alias text: input.text
    property alias input: input
    readonly property bool hasFocus: input.activeFocus
    signal changed(string text)

    readonly property bool errorShown: showErrorText && errorText !== ""

    Item {
        width: parent.width
        height: field.errorShown ? error.implicitHeight : 4
        DesignText {
            id: error
            objectName: "fieldError"
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: field.errorText
            opacity: field.errorShown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 400 } }
            color: field.isError ? Design.configSwitch(Design.basic.error, Design.classic.error, Design.modernDialogError)
                                 : Design.configSwitch(Design.basic.general_v2, Design.classic.secondary, Design.modern.basic_1)
            textStyle: Design.textSwitch(Design.basic.small, Design.classic.small, Design.modern.small_2)
        }
    }

    Item {
        width: parent.width
        height: Math.max(input.implicitHeight, hintLabel.implicitHeight)
        TextInput {
            id: input
            objectName: "fieldInput"
            anchors.fill: parent
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            font: field.textStyle.font
            color: field.textColor
            cursorDelegate: Rectangle { width: 2; color: field.textColor; visible: input.cursorVisible }
            inputMethodHints: Qt.ImhNoAutoUppercase
            clip: true
            onTextEdited: field.changed(text)
        }
        DesignText {
            id: hintLabel
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            visible: input.text === ""
            text: Design.isDefaultUpperCase ? Design.upper(field.hint) : field.hint
            color: field.hintColor
            textStyle: field.hintStyle
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    Item { width: 1; height: field.dividerTopPadding }
    WidgetAppDivider {
        objectName: "fieldUnderline"
        width: parent.width
        thickness: 1.0
        color: field.isError ? Design.configSwitch(Design.basic.error, Design.classic.error, Design.modernDialogError)
             : field.hasFocus ? Design.configSwitch(Design.basic.basic_3, Design.classic.dark_1, Design.modernDialogError)
             : field.dividerColor
    }
}
