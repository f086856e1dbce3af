pragma Singleton
import QtQuick
import Dalvi.Core

// The design in force, as views read it. Every function reads DesignModel's
// properties (and the font factor), so a binding that calls one restyles on
// each design update; views never keep a design value of their own.
QtObject {
    readonly property string preset: DesignModel.preset
    readonly property bool isBasic: DesignModel.isBasic
    readonly property bool isModern: DesignModel.isModern
    readonly property bool isLight: DesignModel.isLight
    readonly property bool isDark: DesignModel.isDark
    readonly property string colorTheme: DesignModel.colorTheme
    readonly property real dividerSize: DesignModel.dividerSize
    // Resolved records: colour slots as colours, text-style slots as style maps (for textSwitch).
    readonly property var basic: DesignModel.basic
    readonly property var classic: DesignModel.classic
    readonly property var modern: DesignModel.modern
    // The configuration's readable keys by field name (bannerLabelTextColor, buttonBorderRadius, ...).
    readonly property var config: DesignModel.config
    readonly property color progressOverlayColor: DesignModel.progressOverlayColor

    // The value of the active preset: classic, else modern, else basic (any other preset included).
    function configSwitch(basicValue, classicValue, modernValue) {
        return DesignModel.isClassic ? classicValue : DesignModel.isModern ? modernValue : basicValue
    }
    // The chosen style scaled for the screen: { font, pixelSize, lineHeight, letterSpacing }.
    function textSwitch(basicStyle, classicStyle, modernStyle) {
        return DesignModel.textStyle(configSwitch(basicStyle, classicStyle, modernStyle), ScaleService.fontFactor)
    }
    // For a Loader's sourceComponent: the component under basic (or an unknown preset), otherwise nothing.
    function onlyBasic(component) { return DesignModel.isClassic || DesignModel.isModern ? null : component }
    function onlyModern(component) { return DesignModel.isModern ? component : null }
    function upper(text) { return DesignModel.isDefaultUpperCase ? DesignModel.upper(text) : text }
}
