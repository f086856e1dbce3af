import QtQuick
import Dalvi

// The classic card's tone over its picture: an even veil and a gradient
// rising from the bottom.
Item {
    id: tone
    property PromoCardModel card
    Rectangle {
        anchors.fill: parent
        color: tone.card.toneBase
        opacity: 0.3
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(tone.card.toneGradient.r, tone.card.toneGradient.g, tone.card.toneGradient.b, 0) }
            GradientStop { position: 1.0; color: Qt.rgba(tone.card.toneGradient.r, tone.card.toneGradient.g, tone.card.toneGradient.b, 0.6) }
        }
    }
}
