#pragma once
// Posted when the colour of a dish picture has just been stored, so the cards
// showing that picture repaint in it.
#include <QString>

struct EventDishImageLoaded {
    QString url;
};
