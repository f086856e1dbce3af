import QtQuick
import QtTest
import Dalvi

// A page, a title and a divider bound to the design as the views bind: a preset
// or theme switch restyles them without any view code running.
TestCase {
    name: "DesignBinding"
    when: windowShown

    Rectangle {
        id: page
        width: 200
        height: 100
        color: Design.configSwitch(Design.basic.colorPlainFFFFFF, Design.classic.colorBasic080808, Design.modern.colorGeneralFF6060)

        Text {
            id: title
            text: Design.upper("Заказ")
            color: Design.configSwitch(Design.basic.color101010, Design.classic.colorBasicF8F8F8, Design.modern.colorBasic202020)
            font: Design.textSwitch(Design.basic.styleName40, Design.classic.styleName50, Design.modern.styleName42).font
        }
        Rectangle {
            id: divider
            width: 10
            height: Design.dividerSize
        }
    }

    function cleanup() {
        Design.setPreset("")
        Design.setColorTheme("")
    }

    function test_presetSwitchRestyles() {
        verify(Qt.colorEqual(page.color, "#fefefe"))
        compare(title.font.pixelSize, 40)
        compare(title.text, "ЗАКАЗ")
        compare(divider.height, 1)

        Design.setPreset("classic")
        verify(Qt.colorEqual(page.color, "#080808"))     // classic takes its usual dark theme
        verify(Qt.colorEqual(title.color, "#f8f8f8"))
        compare(title.font.pixelSize, 50)
        compare(divider.height, 1.5)

        Design.setPreset("modern")
        verify(Qt.colorEqual(page.color, "#ff6060"))
        compare(title.font.pixelSize, 42)
        compare(divider.height, 2)
    }

    function test_themeSwitchRestyles() {
        Design.setColorTheme("dark")
        verify(Qt.colorEqual(page.color, "#000000"))
        verify(Design.isDark)
        Design.setColorTheme("")
        verify(Qt.colorEqual(page.color, "#fefefe"))
        verify(Design.isLight)
    }
}
