import QtQuick
import Dalvi

// The outlined button: no fill, an outline 1.0 wide, the same corner rule as the primary one.
HapticWidget {
    id: button
    objectName: "WidgetAppButtonSecondary"
    property string text
    property color textColor: Design.basic.basic_3
    property color borderColor: Design.basic.basic_3
    property var action
    property real buttonHeight: Units.h(50)
    readonly property bool busy: guard.busy
    implicitHeight: buttonHeight
    implicitWidth: Math.max(Units.w(100), label.implicitWidth + 16)
    height: buttonHeight

    TapGuard { id: guard }
    onTap: {
        if (!guard.begin(true))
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
        objectName: "entrance"
        width: button.width
        height: button.buttonHeight
        radius: Design.buttonRadius
        color: "transparent"
        border.width: 1
        border.color: button.borderColor
        antialiasing: true

        DesignText {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 16)
            height: button.buttonHeight - 2
            verticalAlignment: Text.AlignVCenter
            text: Design.isDefaultUpperCase ? Design.upper(button.text) : button.text
            color: button.textColor
            textStyle: Design.textSwitch(Design.basic.medium, Design.classic.small_2, Design.modern.medium)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
