import QtQuick
import Dalvi

// Every designed control in each of its states, on the preset's panel colour.
Rectangle {
    id: page
    width: 1920
    height: 1080
    color: Design.dialogPanelColor

    Grid {
        x: 60
        y: 60
        columns: 4
        columnSpacing: 60
        rowSpacing: 50

        WidgetAppButton { objectName: "buttonEnabled"; width: 360; text: Texts.plain.alertAccept }
        WidgetAppButton { objectName: "buttonDisabled"; width: 360; text: Texts.plain.alertAccept; isEnabled: false }
        WidgetAppButton {
            id: busyButton
            objectName: "buttonBusy"
            width: 360
            text: Texts.plain.alertRepeat
            // An action that never ends: the button stays busy.
            Component.onCompleted: { action = function() { return { then: function() {} } }; tap() }
        }
        WidgetAppButton { objectName: "buttonEmpty"; width: 360 }

        WidgetAppButtonSecondary { objectName: "buttonSecondary"; width: 360; text: Texts.plain.buttonCancel }
        WidgetAppButtonSecondary { objectName: "buttonSecondaryEmpty"; width: 360 }
        Item {
            width: 360; height: 60
            WidgetAppDivider { objectName: "dividerHorizontal"; anchors.verticalCenter: parent.verticalCenter; width: parent.width }
        }
        Item {
            width: 360; height: 60
            WidgetAppDivider { objectName: "dividerVertical"; isVertical: true; anchors.horizontalCenter: parent.horizontalCenter; height: parent.height }
            WidgetAppDivider { objectName: "dividerAccent"; isAccent: true; anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter; width: 120 }
        }

        Row {
            spacing: 30
            WidgetAppIcon { objectName: "iconClose"; asset: "assets/icons/close.32.svg"; size: Units.f(32) }
            WidgetAppIcon { objectName: "iconSettings"; asset: "assets/icons/settings.32.svg"; size: Units.f(32) }
            WidgetAppIcon { asset: "assets/icons/settings.32.svg"; size: Units.f(48); color: Design.configSwitch(Design.basic.general, Design.classic.general, Design.modern.secondary) }
        }
        WidgetAppField { objectName: "fieldPlain"; width: 360; hint: Texts.plain.dialogConnectFieldHint }
        WidgetAppField {
            objectName: "fieldError"
            width: 360
            hint: Texts.plain.dialogConnectFieldHint
            text: "12345"
            errorText: Texts.plain.dialogConnectErrorCode
            isError: true
        }
        WidgetAppField {
            objectName: "fieldFocus"
            width: 360
            hint: Texts.plain.dialogConnectFieldHint
            text: "42"
            Component.onCompleted: input.forceActiveFocus()
        }

        WidgetAppProgressIndicator { objectName: "progressDefault" }
        WidgetShimmerPlaceholder { objectName: "shimmer"; width: 360; height: 60 }
        WidgetAnimatedCounter {
            objectName: "counter"
            width: 360
            value: 1234567.5
            precision: 2
            suffix: " ₽"
            color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2, Design.modern.basic_1)
            textStyle: Design.textSwitch(Design.basic.name, Design.classic.name, Design.modern.name)
        }
        DesignText {
            width: 360
            text: Texts.caps.orderSummaryTotal
            color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2, Design.modern.basic_1)
            textStyle: Design.textSwitch(Design.basic.medium, Design.classic.medium, Design.modern.medium)
        }
    }
}
