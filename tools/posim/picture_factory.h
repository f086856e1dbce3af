#pragma once
// Draws the scenario's pictures (greeting slides, promotions, dishes, the
// guest's avatar) as PNGs at start, so the demo needs no image files and
// nothing is downloaded. A scenario describes each picture in a few words:
//   "borscht_promo": {"size": [600, 600], "background": ["#7a1f1f", "#c2452d"],
//                     "dish": "borscht", "title": "Борщ", "subtitle": "…"}
#include <QByteArray>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

class PictureFactory {
public:
    // Known dishes; anything else draws a plain plate.
    static QByteArray render(const nlohmann::ordered_json &spec);
    static QHash<QString, QByteArray> renderAll(const nlohmann::ordered_json &pictures);
};
