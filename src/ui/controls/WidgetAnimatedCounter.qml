import QtQuick
import Dalvi

// A number that counts to its new value with an ease; the first value shows at once.
DesignText {
    id: counter
    objectName: "WidgetAnimatedCounter"
    property alias value: model.value
    property alias prefix: model.prefix
    property alias suffix: model.suffix
    property alias separator: model.separator
    property alias precision: model.precision
    property int duration: 500
    readonly property real shown: model.shown

    AnimatedCounter { id: model }
    CounterRun { counter: model; duration: counter.duration; easing.type: Easing.InOutQuad }
    text: model.shownText
}
