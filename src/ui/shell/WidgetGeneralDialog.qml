import QtQuick
import Dalvi

// The one modal frame: a barrier in the preset's colour, a rounded panel in
// the middle holding the route's view, and a close icon when the dialog may
// be closed. Taps outside the panel, the close icon and the back key go to
// the route, which decides (DialogRoute.cancelTap / backAttempt).
// The route's view gets two properties: route and viewModel.
FocusScope {
    id: dialog
    objectName: "WidgetGeneralDialog_" + (route ? route.name : "")
    required property var route
    readonly property bool shown: route && !route.closing
    // A closed dialog only fades out: taps go to what lies under it.
    enabled: shown
    // The newest open dialog takes the keys, also back from the progress overlay.
    readonly property bool isTop: shown && Dialogs.topRoute === route
    onIsTopChanged: if (isTop) forceActiveFocus()
    Connections {
        target: ProgressIndicator
        function onOverlayShownChanged() {
            if (!ProgressIndicator.overlayShown && dialog.isTop)
                dialog.forceActiveFocus()
        }
    }

    // Opening and closing run progress from 0 to 1 and back in 200 ms: the
    // panel fades and scales with it, and the barrier too where the renderer
    // affords a full-screen fade (Dialogs.fadesBarrierOn). An animated dialog
    // builds its view across frames, so opening it never holds the loop; it
    // opens once the view is built.
    readonly property bool built: content.status === Loader.Ready || content.status === Loader.Error
    property real progress: built || !Dialogs.animated ? 1 : 0
    Component.onCompleted: {
        if (isTop)
            forceActiveFocus()
    }
    states: State {
        name: "closing"
        when: dialog.route && dialog.route.closing
        PropertyChanges { target: dialog; progress: 0 }
    }
    Behavior on progress {
        enabled: Dialogs.animated
        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
    }

    Rectangle {
        objectName: "WidgetGeneralDialog_barrier"
        anchors.fill: parent
        color: Design.dialogBarrierColor
        opacity: Dialogs.fadesBarrierOn(GraphicsInfo.api) ? dialog.progress : (dialog.shown && (dialog.built || !Dialogs.animated) ? 1 : 0)
    }

    MouseArea {
        objectName: "WidgetGeneralDialog_background"
        anchors.fill: parent
        enabled: dialog.shown
        onClicked: dialog.route.cancelTap()
    }

    Rectangle {
        id: panel
        objectName: "WidgetGeneralDialog_panel"
        anchors.centerIn: parent
        // Never taller than the screen minus the margin kept free above it; longer content scrolls.
        readonly property real maxHeight: dialog.height - Units.h(84)
        width: content.item ? content.item.implicitWidth : 0
        height: Math.min(content.item ? content.item.implicitHeight : 0, maxHeight)
        radius: 20
        clip: true
        color: Design.dialogPanelColor
        opacity: dialog.progress
        scale: 0.95 + 0.05 * dialog.progress

        // Taps on the panel stay on the panel.
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            contentWidth: width
            contentHeight: content.item ? content.item.implicitHeight : 0
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            Loader {
                id: content
                focus: true
                asynchronous: Dialogs.animated
                // The view gets its route and model before its bindings run.
                Component.onCompleted: setSource(Screens.screenUrl(dialog.route.view),
                                                 { route: dialog.route, viewModel: dialog.route.model })
            }
        }

        WidgetAppIcon {
            objectName: "WidgetGeneralDialog_Close"
            visible: dialog.route && dialog.route.isCancelable
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 20
            anchors.rightMargin: 20
            asset: "assets/icons/close.32.svg"
            size: 32
            // Modern's icon slot is the panel's own colour in the light theme: the close icon takes the
            // ink the dialogs' texts take on that panel.
            color: Design.configSwitch(Design.basic.basic_3, Design.classic.basic_2, Design.modernDialogInk)
            onTap: dialog.route.cancelTap()
        }
    }

    // The debug icon over the dialog; a dialog offers no debug data.
    DebugOverlay {
        anchors.fill: parent
        opacity: dialog.progress
    }

    Keys.onEscapePressed: route.backAttempt()
    Keys.onBackPressed: route.backAttempt()
}
