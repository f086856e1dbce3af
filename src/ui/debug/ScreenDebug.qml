import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dalvi

// The debug screen: logs, preset and theme, build configuration, design
// overlay, slow requests, log file and pairing reset. Fixed dark look.
Rectangle {
    id: screen
    objectName: "ScreenDebug"
    color: "#212121"

    property alias model: debug

    DebugScreenModel { id: debug }

    Flickable {
        id: flick
        objectName: "debugScroll"
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 0

            Item { Layout.preferredHeight: 20 }
            DebugBackButton {
                Layout.leftMargin: 5
                onClicked: Navigator.pop()
            }

            Item { Layout.preferredHeight: 40 }
            Rectangle {
                objectName: "logsButton"
                Layout.leftMargin: 20
                implicitWidth: logsText.implicitWidth + 40
                implicitHeight: logsText.implicitHeight + 16
                radius: 4
                color: "#F44336"
                DebugText {
                    id: logsText
                    anchors.centerIn: parent
                    text: "Логи"
                    font.pixelSize: 30
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: DebugTools.openLogs(["Request", "ToolsStorage", ""])
                }
            }

            Item { Layout.preferredHeight: 40 }
            DebugSection {
                title: "Конфиг"

                DebugText { text: "Current preset: " + debug.currentPreset }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [["Default", ""], ["basic", "basic"], ["classic", "classic"], ["modern", "modern"]]
                        DebugChip {
                            required property var modelData
                            label: modelData[0]
                            fill: debug.chosenPreset === modelData[1] && modelData[1] !== "" ? "#F44336" : "transparent"
                            onTapped: debug.choosePreset(modelData[1])
                        }
                    }
                }
                DebugText { text: "Current theme: " + debug.currentTheme }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [["Default", ""], ["light", "light"], ["dark", "dark"]]
                        DebugChip {
                            required property var modelData
                            label: modelData[0]
                            fill: debug.chosenTheme === modelData[1] && modelData[1] !== "" ? "#F44336" : "transparent"
                            onTapped: debug.chooseTheme(modelData[1])
                        }
                    }
                }
                DebugSwitch {
                    label: "Использовать стандартный конфиг"
                    checked: debug.useDefaultConfig
                    onToggled: (value) => debug.useDefaultConfig = value
                }
                ColumnLayout {
                    visible: !debug.useDefaultConfig
                    Layout.fillWidth: true
                    spacing: 6
                    DebugField {
                        label: "Url"
                        multiline: true
                        inputMethodHints: Qt.ImhUrlCharactersOnly
                        text: debug.configUrl
                        onEdited: (value) => debug.configUrl = value
                    }
                    DebugField {
                        label: "Secret"
                        echoMode: TextInput.Password
                        text: debug.configSecret
                        onEdited: (value) => debug.configSecret = value
                    }
                    DebugFlatButton {
                        text: "Загрузить конфиг"
                        onClicked: debug.loadConfig()
                    }
                    DebugFlatButton {
                        visible: debug.canRestore
                        text: "Использовать встроенный конфиг"
                        onClicked: debug.restoreConfig()
                    }
                }
            }

            Item { Layout.preferredHeight: 40 }
            DebugSection {
                title: "Figma"
                WidgetDebugFigma { model: debug }
            }

            Item { Layout.preferredHeight: 40 }
            DebugSection {
                title: "Замедление запросов"
                DebugSwitch {
                    label: "Замедлять запросы"
                    checked: debug.slowRequests
                    onToggled: (value) => debug.slowRequests = value
                }
                DebugField {
                    label: "url или его часть"
                    text: debug.slowRequestsUrl
                    onEdited: (value) => debug.slowRequestsUrl = value
                }
                DebugField {
                    label: "Миллисекунды (1сек = 1000мс)"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: debug.slowRequestsMs
                    onEdited: (value) => debug.slowRequestsMs = value
                }
            }

            Item { Layout.preferredHeight: 40 }
            DebugSection {
                title: "Разное"
                DebugSwitch {
                    label: "Сохранять логи в файл"
                    checked: debug.logsInFile
                    onToggled: debug.switchLogsInFile()
                }
                Item { Layout.preferredHeight: 4 }
                DebugFlatButton {
                    text: "Сбросить"
                    onClicked: debug.resetPairing()
                }
            }
            Item { Layout.preferredHeight: 40 }
        }
    }
}
