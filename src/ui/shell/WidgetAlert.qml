import QtQuick
import Dalvi

// The message box inside the modal frame: error label, title, message, debug
// block, the primary button and, when given, the secondary one. viewModel is
// a WidgetAlertModel; it decides the texts and what the buttons close with.
Item {
    id: alert
    objectName: "WidgetAlert"
    property var route
    property var viewModel
    readonly property real padding: 30
    readonly property real contentWidth: Math.max(Units.f(300), Math.min(title.implicitWidth + 64, Units.f(560)),
                                                  debug.visible ? Math.min(debug.implicitWidth, Units.f(560)) : 0)
    implicitWidth: contentWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    // Basic puts the title above the error label, classic and modern below it.
    readonly property bool labelFirst: !Design.isBasic

    Column {
        id: column
        x: alert.padding
        y: alert.padding
        width: alert.contentWidth

        DesignText {
            id: errorLabelTop
            objectName: "alertErrorLabel"
            visible: alert.viewModel.isError && alert.labelFirst
            width: parent.width
            text: alert.viewModel.errorLabel
            color: Design.configSwitch(Design.basic.basic_3, Design.dialogMutedColor, Design.dialogMutedColor)
            textStyle: Design.textSwitch(Object.assign({}, Design.basic.small_2, { weight: 600 }),
                                         Object.assign({}, Design.classic.small_2, { weight: 600 }), Design.modern.small_2)
            horizontalAlignment: Design.isBasic ? Text.AlignLeft : Text.AlignHCenter
        }
        Item { width: 1; height: Units.h(10); visible: errorLabelTop.visible }

        DesignText {
            id: title
            objectName: "alertTitle"
            x: 32
            width: parent.width - 64
            text: alert.viewModel.title
            color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2,
                                       Design.modernDialogInk)
            textStyle: Design.textSwitch(Object.assign({}, Design.basic.name, { weight: 500 }), Design.classic.name,
                                         Object.assign({}, Design.modern.name, { weight: 800 }))
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
        }

        Item { width: 1; height: Units.h(10); visible: errorLabelBottom.visible }
        DesignText {
            id: errorLabelBottom
            objectName: "alertErrorLabel"
            visible: alert.viewModel.isError && !alert.labelFirst
            width: parent.width
            text: alert.viewModel.errorLabel
            color: Design.basic.basic_3
            textStyle: Design.textSwitch(Object.assign({}, Design.basic.small_2, { weight: 600 }), Design.classic.small_2,
                                         Design.modern.small_2)
            horizontalAlignment: Text.AlignLeft
        }

        Item { width: 1; height: 10; visible: message.visible }
        DesignText {
            id: message
            objectName: "alertMessage"
            visible: alert.viewModel.hasMessage
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, Units.f(300))
            text: alert.viewModel.message
            color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2,
                                       Design.modernDialogInk)
            textStyle: Design.textSwitch(Design.basic.medium, Design.classic.medium, Design.modern.medium)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 10; visible: debug.visible }
        DesignText {
            id: debug
            objectName: "alertDebug"
            visible: alert.viewModel.debugText !== ""
            width: parent.width
            text: alert.viewModel.debugText
            color: "#F44336"
            textStyle: Design.textSwitch(Design.basic.small_2, Design.classic.small_2, Design.modern.small_2)
            wrapMode: Text.WrapAnywhere
        }

        Item { width: 1; height: 30 }
        WidgetAppButton {
            objectName: "alertPrimary"
            width: parent.width
            text: alert.viewModel.buttonText
            action: function() { alert.viewModel.primaryTap() }
        }

        Item { width: 1; height: 10; visible: alert.viewModel.hasSecondaryButton }
        Loader {
            width: parent.width
            active: alert.viewModel.hasSecondaryButton
            visible: active
            sourceComponent: Design.isBasic ? outlined : filled
        }
    }

    Component {
        id: outlined
        WidgetAppButtonSecondary {
            objectName: "alertSecondary"
            text: alert.viewModel.secondaryButtonText
            textColor: Design.basic.basic_3
            borderColor: Design.basic.basic_3
            action: function() { alert.viewModel.secondaryTap() }
        }
    }
    Component {
        id: filled
        WidgetAppButton {
            objectName: "alertSecondary"
            text: alert.viewModel.secondaryButtonText
            action: function() { alert.viewModel.secondaryTap() }
        }
    }
}
