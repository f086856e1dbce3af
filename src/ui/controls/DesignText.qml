import QtQuick

// A text in one of the design's text styles: give it the map that
// Design.textSwitch(...) returns; font, line height and spacing follow it.
Text {
    property var textStyle: ({})
    font: textStyle.font !== undefined ? textStyle.font : Qt.font({})
    lineHeightMode: Text.FixedHeight
    lineHeight: textStyle.lineHeight > 0 ? textStyle.lineHeight : Math.ceil(font.pixelSize * 1.2)
    textFormat: Text.PlainText
}
