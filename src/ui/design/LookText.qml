import QtQuick

// A text drawn in a designed look: { font, color, lineHeight } from a view model.
Text {
    property var look: ({})
    readonly property var _look: look || ({})
    font: _look.font !== undefined ? _look.font : Qt.font({})
    color: _look.color !== undefined ? _look.color : "transparent"
    lineHeightMode: _look.lineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: _look.lineHeight > 0 ? _look.lineHeight : 1.0
    textFormat: Text.PlainText
}
