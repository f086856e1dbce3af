import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dalvi

// The logs screen's view over its model: toolbar, chips and the list.
Item {
    id: view
    property ScreenLogsModel logs

    Loader {
        id: saveDialog
        objectName: "logsSaveDialog"
        active: false
        sourceComponent: Component {
            LogsSaveDialog {
                onAccepted: logs.saveToUrl(selectedFile)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            DebugBackButton { onClicked: Navigator.pop() }
            DebugFlatButton {
                objectName: "saveButton"
                text: "Сохранить"
                textColor: "white"
                textSize: 16
                onClicked: {
                    if (logs.hasFileDialog()) {
                        saveDialog.active = true
                        const dialog = saveDialog.item
                        dialog.currentFolder = logs.documentsFolderUrl()
                        dialog.selectedFile = logs.suggestedFileUrl()
                        dialog.open()
                    } else {
                        logs.saveToDocuments()
                    }
                }
            }
            DebugSearchField {
                Layout.fillWidth: true
                onSearchEdited: (text) => logs.search = text
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: logs.chips
                DebugChip {
                    required property var modelData
                    required property int index
                    label: modelData.name === "" ? "\u00A0\u00A0\u00A0\u00A0" : modelData.name
                    bordered: true
                    fill: modelData.state === "included" ? "#4CAF50" : modelData.state === "excluded" ? "#F44336" : "transparent"
                    onTapped: logs.tapChip(index)
                    onLongPressed: logs.longPressChip(index)
                }
            }
        }

        ListView {
            id: list
            objectName: "logsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: logs
            spacing: 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            // Plain positioners: wrapped text inside layouts reports its height
            // before it knows its width, which left tall gaps between lines.
            delegate: Column {
                id: entry
                required property int index
                required property string date
                required property string dateColor
                required property string body
                required property string bodyColor
                required property bool isRequest
                required property bool expanded
                required property bool rich
                width: list.width
                spacing: 4

                Row {
                    visible: entry.expanded
                    anchors.right: parent.right
                    spacing: 8
                    DebugFlatButton { text: "Копировать"; textColor: "white"; textSize: 14; onClicked: logs.copy(entry.index) }
                    DebugFlatButton { text: "Отправить"; textColor: "white"; textSize: 14; onClicked: logs.share(entry.index) }
                }
                Item {
                    width: entry.width
                    height: Math.max(dateText.implicitHeight, bodyText.height)
                    DebugText {
                        id: dateText
                        text: entry.date
                        color: entry.dateColor
                        font.pixelSize: 14
                        wrapMode: Text.NoWrap
                    }
                    DebugText {
                        id: bodyText
                        x: dateText.implicitWidth + 8
                        width: parent.width - x
                        text: entry.body
                        textFormat: entry.rich ? Text.RichText : Text.PlainText
                        color: entry.bodyColor
                        font.pixelSize: 14
                        wrapMode: Text.WrapAnywhere
                        // At most six lines unless expanded.
                        height: entry.expanded ? implicitHeight : Math.min(implicitHeight, Math.ceil(fontMetrics.lineSpacing * 6))
                        clip: true
                        FontMetrics { id: fontMetrics; font: bodyText.font }
                    }
                }
                Rectangle {
                    visible: entry.isRequest && entry.expanded
                    width: entry.width
                    height: visible ? details.contentHeight + 10 : 0
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                    radius: 4
                    WidgetDebugData {
                        id: details
                        anchors.fill: parent
                        anchors.margins: 5
                        interactive: false
                        itemTextSize: 14
                        valueTextSize: 14
                        dataModel: entry.isRequest && entry.expanded ? logs.details(entry.index) : null
                    }
                }
                TapHandler {
                    onTapped: logs.toggle(entry.index)
                    onLongPressed: logs.copy(entry.index)
                }
            }
        }
    }
}
