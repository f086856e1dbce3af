import QtQuick
import Dalvi

// Pairing by the code the terminal shows. viewModel: DialogConnectModel.
Item {
    id: dialog
    objectName: "DialogConnect"
    property var route
    property var viewModel
    readonly property real padding: Units.f(30)
    implicitWidth: Math.max(Units.f(350), Math.min(title.implicitWidth + 2 * Units.w(32), Units.f(560)) + 2 * padding)
    implicitHeight: column.implicitHeight + 2 * padding

    Column {
        id: column
        x: dialog.padding
        y: dialog.padding
        width: dialog.width - 2 * dialog.padding

        Item {
            width: parent.width
            height: Math.max(Units.h(70), title.implicitHeight)
            DesignText {
                id: title
                objectName: "connectTitle"
                x: Units.w(32)
                width: parent.width - 2 * x
                text: Texts.caps.dialogConnectTitle
                color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2,
                                           Design.modernDialogInk)
                textStyle: Design.textSwitch(Object.assign({}, Design.basic.name, { weight: 500 }), Design.classic.name,
                                             Object.assign({}, Design.modern.name, { weight: 800 }))
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 8
            }
        }
        Item { width: 1; height: Units.h(10) }
        Item {
            width: parent.width
            height: Math.max(Units.h(40), message.implicitHeight)
            DesignText {
                id: message
                width: parent.width
                text: Texts.plain.dialogConnectMessage
                color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2,
                                           Design.modernDialogInk)
                textStyle: Design.textSwitch(Design.basic.medium, Design.classic.medium, Design.modern.medium)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
        Item { width: 1; height: Units.h(25) }
        WidgetAppField {
            id: field
            objectName: "connectField"
            width: parent.width
            hint: Texts.plain.dialogConnectFieldHint
            textStyle: Design.textSwitch(Object.assign({}, Design.basic.basic, { height: 1.0 }),
                                         Object.assign({}, Design.classic.basic, { height: 1.0 }),
                                         Object.assign({}, Design.modern.basic, { height: 1.0 }))
            textColor: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_1, Design.modernDialogInk)
            hintStyle: Design.textSwitch(Design.basic.basic, Design.classic.basic, Design.modern.basic)
            hintColor: Design.dialogMutedColor
            dividerColor: Design.configSwitch(Design.basic.basic_2, Design.classic.secondary,
                                              Design.isDark ? Design.modern.basic_1 : Design.modern.basic_3)
            errorText: dialog.viewModel.errorText
            isError: dialog.viewModel.isCodeError
            showErrorText: dialog.viewModel.isCodeError
            dividerTopPadding: Units.h(9)
            onChanged: function(text) { dialog.viewModel.code = text }
            // The view starts from the model's code: a model may carry one before its view is built.
            Component.onCompleted: {
                text = dialog.viewModel.code
                input.forceActiveFocus()
            }
        }
        Item { width: 1; height: Units.h(40) }
        WidgetAppButton {
            objectName: "connectAccept"
            width: parent.width
            buttonHeight: Units.h(50)
            text: Texts.plain.dialogConnectButton
            isEnabled: dialog.viewModel.canAccept
            action: function() {
                field.input.focus = false
                return dialog.viewModel.accept()
            }
        }
    }
}
