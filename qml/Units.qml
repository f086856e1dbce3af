pragma Singleton
import QtQuick
import Dalvi.Core

// QtQuick's own Scale transform owns that name, hence Units.
// Lengths in design units: w for widths, h for heights, f for fonts and squares.
QtObject {
    readonly property bool isWideScreen: ScaleService.isWideScreen
    function w(n) { return n * ScaleService.widthFactor }
    function h(n) { return n * ScaleService.heightFactor }
    function f(n) { return n * ScaleService.fontFactor }
}
