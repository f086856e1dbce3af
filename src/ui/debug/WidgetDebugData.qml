import QtQuick
import QtQuick.Controls.Basic
import Dalvi

// The tree of a debug payload: entry headings, values and lists that expand
// on a tap, with the search highlighted. Rows come from a DebugDataModel.
ListView {
    id: tree
    property DebugDataModel dataModel
    property int itemTextSize: 20
    property int valueTextSize: 16
    model: dataModel
    spacing: 0
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    delegate: Item {
        id: row
        required property int index
        required property string kind
        required property int depth
        required property string text
        required property string textColor
        required property string background
        required property bool expanded
        required property bool first
        width: tree.width
        height: box.height + (first && index > 0 ? 20 : 0) + (kind === "heading" ? 6 : 0)

        Rectangle {
            // The border of the expanded lists this row sits in.
            visible: row.depth > 0
            x: 0
            width: row.depth * 12
            height: row.height
            color: "transparent"
            Repeater {
                model: row.depth
                Rectangle {
                    required property int index
                    x: index * 12 + 4
                    width: 2
                    height: row.height
                    color: Qt.rgba(1, 1, 1, 0.12)
                }
            }
        }
        Rectangle {
            id: box
            y: row.first && row.index > 0 ? 20 : 0
            x: row.depth * 12
            width: Math.min(label.implicitWidth + 8, tree.width - x)
            height: label.implicitHeight + (row.kind === "heading" ? 8 : 2)
            radius: row.kind === "heading" ? 4 : 0
            color: row.background
            TextEdit {
                id: label
                x: 4
                y: row.kind === "heading" ? 4 : 1
                width: tree.width - box.x - 8
                text: row.text
                textFormat: TextEdit.RichText
                readOnly: true
                selectByMouse: row.kind === "value"
                wrapMode: TextEdit.Wrap
                color: row.textColor
                font.family: "Roboto"
                font.pixelSize: row.kind === "heading" ? tree.itemTextSize : tree.valueTextSize
            }
            MouseArea {
                anchors.fill: parent
                enabled: row.kind === "list"
                onClicked: tree.dataModel.toggle(row.index)
            }
        }
    }
}
