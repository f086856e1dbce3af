import QtQuick
import Dalvi

// Runs the count of an AnimatedCounter: whenever its value changes, from
// `from` to the new value with an ease. A number shown for the first time
// (`from` equal to the value) stands at its value at once.
NumberAnimation {
    id: run
    property AnimatedCounter counter
    // Off: every change jumps to its value (pictures that must show the end of a count).
    property bool counting: true
    target: counter
    property: "shown"
    easing.type: Easing.InOutCubic

    readonly property Connections changes: Connections {
        target: run.counter
        function onValueChanged() {
            run.stop()
            const c = run.counter
            if (!run.counting || c.from === c.value) {
                c.shown = c.value
                return
            }
            run.from = c.from
            run.to = c.value
            run.start()
        }
    }
}
