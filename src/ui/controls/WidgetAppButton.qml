import QtQuick
import Dalvi

// The primary button: filled in the preset's colour, its text in the design's
// capitals. action is a function; when it returns a task (a C++ view model's
// QmlTask), the button stays busy until the task ends and ignores taps meanwhile.
HapticWidget {
    id: button
    objectName: "WidgetAppButton"
    property string text
    property bool isEnabled: true
    property var action
    property real buttonHeight: Units.h(50)
    readonly property bool busy: guard.busy
    implicitHeight: buttonHeight
    implicitWidth: Math.max(Units.w(100), label.implicitWidth + 16)
    height: buttonHeight

    readonly property color fill: isEnabled
        ? Design.configSwitch(Design.basic.general, Design.classic.general, Design.modern.secondary)
        : Design.configSwitch(Design.basic.basic_1, Design.classic.secondary, Design.modern.dark_1)
    readonly property color textColor: Design.config.buttonPrimaryTextColor !== undefined
        ? Design.config.buttonPrimaryTextColor
        : Design.configSwitch(isEnabled ? Design.basic.basic_1 : Design.basic.basic_2, Design.classic.basic_3,
                              Design.isDark ? Design.modern.basic_1 : Design.modern.basic_3)

    TapGuard { id: guard }
    onTap: {
        if (!guard.begin(isEnabled))
            return
        let result
        try {
            result = action ? action() : undefined
        } catch (e) {
            guard.end()
            throw e
        }
        if (result && typeof result.then === "function")
            result.then(function() { guard.end() })
        else
            guard.end()
    }

    Rectangle {
        id: shape
        objectName: "entrance"
        width: button.width
        height: button.buttonHeight
        radius: Design.buttonRadius
        color: button.fill
        border.width: Design.dividerSize
        border.color: button.fill
        antialiasing: true
        Behavior on color { ColorAnimation { duration: 200 } }

        DesignText {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 16)
            visible: button.text !== ""
            text: Design.isDefaultUpperCase ? Design.upper(button.text) : button.text
            color: button.textColor
            textStyle: Design.textSwitch(Design.basic.medium, Design.classic.small_2, Design.modern.medium)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        // Modern covers a disabled button with a 10 % tint of its plain colour.
        Rectangle {
            objectName: "disabledTint"
            anchors.fill: parent
            radius: parent.radius
            visible: Design.isModern && !button.isEnabled
            color: Qt.rgba(Design.modern.plain_1.r, Design.modern.plain_1.g, Design.modern.plain_1.b, 26 / 255)
        }
    }
}
