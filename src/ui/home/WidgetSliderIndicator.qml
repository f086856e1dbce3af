import QtQuick
import Dalvi

// The page indicator: nothing for one page, dots up to five pages, "3 / 12" from six on.
Item {
    id: indicator
    property int count: 0
    property int currentIndex: 0
    property int textFrom: 6

    SliderIndicatorModel {
        id: indicatorModel
        count: indicator.count
        currentIndex: indicator.currentIndex
        textFrom: indicator.textFrom
    }
    readonly property var look: indicatorModel.look

    implicitWidth: indicatorModel.form === "dots" ? dots.width : indicatorModel.form === "text" ? textBox.width : 0
    implicitHeight: indicatorModel.form === "dots" ? dots.height : indicatorModel.form === "text" ? textBox.height : 0

    Rectangle {
        id: dots
        objectName: "indicatorDots"
        visible: indicatorModel.form === "dots"
        color: indicator.look.box.color
        radius: indicator.look.box.radius
        width: dotRow.width + 2 * indicator.look.box.padding
        height: dotRow.height + 2 * indicator.look.box.padding
        Row {
            id: dotRow
            anchors.centerIn: parent
            spacing: indicator.look.dotSpacing
            Repeater {
                model: dots.visible ? indicator.count : 0
                Item {
                    required property int index
                    readonly property var dot: index === indicator.currentIndex ? indicator.look.current : indicator.look.other
                    width: Math.max(indicator.look.current.size, indicator.look.other.size)
                    height: width
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.dot.size
                        height: width
                        radius: Math.min(parent.dot.radius, width / 2)
                        color: parent.dot.color
                        border.width: parent.dot.borderWidth
                        border.color: parent.dot.borderColor
                    }
                }
            }
        }
    }
    Rectangle {
        id: textBox
        objectName: "indicatorText"
        visible: indicatorModel.form === "text"
        color: indicator.look.textBox.color
        radius: indicator.look.textBox.radius
        width: indicator.look.textBox.width
        height: indicator.look.textBox.height
        LookText {
            anchors.centerIn: parent
            look: indicator.look.text
            text: indicatorModel.text
        }
    }
}
