import QtQuick
import QtQuick.Layouts
import Dalvi

// The design overlay settings inside the debug screen: the frame's link and the on/off switch.
ColumnLayout {
    id: section
    property DebugScreenModel model
    Layout.fillWidth: true
    spacing: 6

    DebugField {
        label: "Ссылка на макет Figma (весь экран с рамкой)"
        inputMethodHints: Qt.ImhUrlCharactersOnly
        text: section.model ? section.model.figmaUrl : ""
        onEdited: (value) => section.model.figmaUrl = value
    }
    DebugSwitch {
        label: "Накладывать макет"
        checked: section.model ? section.model.figmaEnabled : false
        onToggled: (value) => section.model.figmaEnabled = value
    }
}
