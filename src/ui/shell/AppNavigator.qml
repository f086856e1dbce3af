import QtQuick
import QtQuick.Controls
import Dalvi

// Mirrors the C++ route stack: the home screen first, then pushed screens with
// a fade (or a slide for developer screens). The back key pops the top route.
StackView {
    id: stack
    initialItem: ScreenHome {}
    focus: true

    property string transition: "fade"

    Connections {
        target: Navigator
        function onPushed(routeId, screen, properties, transition) {
            const url = Screens.screenUrl(screen)
            if (url.toString() === "") {
                console.error("No view named " + screen)
                return
            }
            stack.transition = transition
            stack.push(url, properties)
        }
        function onPopped(routeId) {
            if (stack.depth > 1)
                stack.pop()
        }
    }

    Keys.onBackPressed: Navigator.pop()

    pushEnter: Transition {
        NumberAnimation { property: stack.transition === "slide" ? "x" : "opacity"; from: stack.transition === "slide" ? stack.width : 0; to: stack.transition === "slide" ? 0 : 1; duration: 300 }
    }
    pushExit: Transition {}
    popEnter: Transition {}
    popExit: Transition {
        NumberAnimation { property: stack.transition === "slide" ? "x" : "opacity"; from: stack.transition === "slide" ? 0 : 1; to: stack.transition === "slide" ? stack.width : 0; duration: 300 }
    }
}
