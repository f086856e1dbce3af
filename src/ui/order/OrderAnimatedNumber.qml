import QtQuick
import Dalvi

// One of the order panel's counting amounts, in a designed look: the view
// model's counter decides what is shown at once and what counts (over 2 s).
LookText {
    id: number
    property AnimatedCounter counter
    // Off: changes jump to their values (test pictures show where a count ends).
    property bool started: true
    readonly property real shown: counter ? counter.shown : 0

    text: counter ? counter.shownText : ""
    CounterRun { counter: number.counter; counting: number.started; duration: 2000 }
}
