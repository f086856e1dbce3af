import QtQuick
import Dalvi

// The settings PIN: four digits typed into a hidden field, shown in four
// cells with an underline each. viewModel: DialogSettingsPinModel.
// Sizes here are fixed, as the dialog is drawn.
Item {
    id: dialog
    objectName: "DialogSettingsPin"
    property var route
    property var viewModel
    implicitWidth: Math.max(350, title.implicitWidth + 64 + 60)
    implicitHeight: column.implicitHeight + 60

    function cellColor(state) {
        if (state === "entered")
            return Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2, Design.modernDialogInk)
        if (state === "next")
            return Design.configSwitch(Design.basic.secondary, Design.classic.secondary, Design.modern.secondary)
        return Design.configSwitch(Design.basic.basic_2, Design.classic.dark_1, Design.modern.basic_2)
    }

    // The hidden input, 120 below the top: it takes the keys, the cells show them.
    TextInput {
        id: input
        objectName: "code_input"
        y: 120
        x: (dialog.width - width) / 2
        width: 150
        opacity: 0
        focus: true
        selectByMouse: false
        inputMethodHints: Qt.ImhDigitsOnly
        Component.onCompleted: forceActiveFocus()
        onTextEdited: {
            const formatted = dialog.viewModel.edit(text)
            if (formatted !== text)
                text = formatted
            cursorPosition = text.length
        }
        Keys.onReturnPressed: dialog.viewModel.accept()
        Keys.onEnterPressed: dialog.viewModel.accept()
    }
    // The model says when the field lets go of the focus and when it takes it back.
    Connections {
        target: dialog.viewModel
        function onFocusOff() { input.focus = false }
        function onFocusOn() { input.forceActiveFocus() }
    }

    Column {
        id: column
        x: 30
        y: 30
        width: dialog.width - 60

        DesignText {
            id: title
            objectName: "pinTitle"
            x: 32
            width: parent.width - 64
            text: Texts.caps.settingsPinTitle
            color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2,
                                       Design.modernDialogInk)
            textStyle: Design.textSwitch(Object.assign({}, Design.basic.name, { weight: 500 }), Design.classic.name,
                                         Object.assign({}, Design.modern.name, { weight: 800 }))
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
        }
        Item { width: 1; height: 20 }
        Item {
            id: codeArea
            width: parent.width
            height: codeColumn.implicitHeight
            MouseArea {
                anchors.fill: parent
                onClicked: dialog.viewModel.codeAreaTap(Qt.inputMethod.visible && Qt.inputMethod.keyboardRectangle.height > 0)
            }
            Column {
                id: codeColumn
                anchors.horizontalCenter: parent.horizontalCenter
                width: 150
                DesignText {
                    objectName: "pinError"
                    width: 150
                    horizontalAlignment: Text.AlignRight
                    text: dialog.viewModel.errorText
                    color: Design.configSwitch(Design.basic.error, Design.classic.general, Design.modern.secondary)
                    textStyle: Design.textSwitch(Design.basic.small, Design.classic.small, Design.modern.small_2)
                }
                Item { width: 1; height: 10 }
                Row {
                    spacing: 10
                    Repeater {
                        model: 4
                        DesignText {
                            required property int index
                            objectName: "pinDigit" + index
                            width: 30
                            horizontalAlignment: Text.AlignHCenter
                            text: dialog.viewModel.digits.charAt(index)
                            color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_1, Design.modernDialogInk)
                            textStyle: Design.textSwitch(Design.basic.basic, Design.classic.basic, Design.modern.name)
                        }
                    }
                }
                Item { width: 1; height: 20 }
                Row {
                    spacing: 10
                    Repeater {
                        model: dialog.viewModel.cellStates
                        Rectangle {
                            required property string modelData
                            required property int index
                            objectName: "pinCell" + index
                            width: 30
                            height: 1
                            color: dialog.cellColor(modelData)
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 40 }
        WidgetAppButton {
            objectName: "pinAccept"
            width: parent.width
            buttonHeight: 60
            text: Texts.plain.settingsPinAction
            action: function() {
                dialog.viewModel.accept()
            }
        }
    }
}
