import QtQuick
import Dalvi

// A number that shows its first value at once and counts from the value it
// showed to each new one over 2 seconds.
LookText {
    id: counter
    property real value: 0
    property int precision: 0
    property string prefix
    property string suffix
    property string separator: " "
    property real shown: value
    property bool started: false

    text: prefix + HomeViewModel.order.counterText(shown, precision, separator) + suffix
    Behavior on shown {
        enabled: counter.started
        NumberAnimation { duration: 2000; easing.type: Easing.InOutCubic }
    }
    Component.onCompleted: started = true
}
