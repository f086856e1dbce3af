#pragma once
// What a recommendation card (WidgetRecommendation) shows and how: its
// background (the picture's colour or the preset's), frame, texts, fonts and
// colours per preset, the picture source and the placeholder. The dish name's
// font size is fitted here on the font that draws it and shared through the
// carousel's text-size group.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "app/models/context/recommendation.h"
#include "support/tools/tools_event_bus.h"

#include "ui/design/scale_subscription.h"
#include "ui/controls/text_size_group.h"

class RecommendationCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // In: the recommendation as the carousel hands it over (name, imageUrl, price, weight, weightType).
    Q_PROPERTY(QVariantMap recommendation READ recommendationMap WRITE setRecommendationMap NOTIFY changed)
    Q_PROPERTY(bool single READ single WRITE setSingle NOTIFY changed)
    Q_PROPERTY(TextSizeGroup *sizeGroup READ sizeGroup WRITE setSizeGroup NOTIFY changed)
    // In: the card's width and the box the name may fill.
    Q_PROPERTY(double cardWidth READ cardWidth WRITE setCardWidth NOTIFY changed)
    // (A box of their own: they follow the layout, and only a new fitted size is news to the rest.)
    Q_PROPERTY(double nameWidth READ nameWidth WRITE setNameWidth NOTIFY nameBoxChanged)
    Q_PROPERTY(double nameHeight READ nameHeight WRITE setNameHeight NOTIFY nameBoxChanged)
    // In: the picture could not be shown.
    Q_PROPERTY(bool imageFailed READ imageFailed WRITE setImageFailed NOTIFY changed)

    // Frame.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(double radius READ radius NOTIFY changed)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(double padding READ padding NOTIFY changed)
    Q_PROPERTY(double bottomGap READ bottomGap NOTIFY changed)
    Q_PROPERTY(double pictureHeight READ pictureHeight NOTIFY changed)
    // Picture.
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY changed)
    Q_PROPERTY(bool pictureCovers READ pictureCovers NOTIFY changed)
    Q_PROPERTY(bool showPlaceholder READ showPlaceholder NOTIFY changed)
    Q_PROPERTY(QString placeholderSource READ placeholderSource NOTIFY changed)
    Q_PROPERTY(bool placeholderFills READ placeholderFills NOTIFY changed)
    // Name.
    Q_PROPERTY(QString nameText READ nameText NOTIFY changed)
    // The name as drawn: broken into the lines the box holds at the drawn size (at most two), the last
    // one cut with "…" when the rest does not fit. The view draws these lines as they are.
    Q_PROPERTY(QString shownName READ shownName NOTIFY shownNameChanged)
    Q_PROPERTY(QFont nameFont READ nameFont NOTIFY nameFontChanged)
    Q_PROPERTY(double nameLineHeight READ nameLineHeight NOTIFY nameFontChanged)
    Q_PROPERTY(QColor nameColor READ nameColor NOTIFY changed)
    Q_PROPERTY(int nameMaxLines READ nameMaxLines CONSTANT)
    // Size and price row.
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(bool sizeVisible READ sizeVisible NOTIFY changed)
    Q_PROPERTY(double sizeGap READ sizeGap NOTIFY changed)
    Q_PROPERTY(QFont sizeFont READ sizeFont NOTIFY changed)
    Q_PROPERTY(QColor sizeColor READ sizeColor NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
    Q_PROPERTY(QString currencyText READ currencyText NOTIFY changed)
    Q_PROPERTY(QFont priceFont READ priceFont NOTIFY changed)
    Q_PROPERTY(double rowLineHeight READ rowLineHeight NOTIFY changed)
    Q_PROPERTY(QColor priceColor READ priceColor NOTIFY changed)
    Q_PROPERTY(QColor currencyColor READ currencyColor NOTIFY changed)
    // Price and currency as one styled text, each in its colour, so both stand on one baseline.
    Q_PROPERTY(QString priceStyledText READ priceStyledText NOTIFY changed)
public:
    static constexpr double singleAspectRatio = 427.0 / 548.0; // the carousel sizes pages with the same ratios
    static constexpr double gridAspectRatio = 176.0 / 225.0;
    static constexpr double lineHeightFactor = 7.0 / 6.0;

    explicit RecommendationCardModel(QObject *parent = nullptr);
    ~RecommendationCardModel() override;

    // The pure texts of a card.
    static QString sizeTextOf(const Recommendation &r);
    static QString priceTextOf(const Recommendation &r);
    // The largest integer size from the start size (clamped to 10..40) down to 10 at which the text fits in
    // maxLines lines within the box; 10 when none does.
    static int fitNameSize(const QString &text, const QFont &font, double startSize, double lineHeightFactor,
                           int maxLines, double width, double height);

    void setRecommendation(const Recommendation &r);
    const Recommendation &recommendation() const { return _r; }
    QVariantMap recommendationMap() const { return _map; }
    void setRecommendationMap(const QVariantMap &map);
    bool single() const { return _single; }
    void setSingle(bool single);
    TextSizeGroup *sizeGroup() const { return _group; }
    void setSizeGroup(TextSizeGroup *group);
    double cardWidth() const { return _cardWidth; }
    void setCardWidth(double width);
    double nameWidth() const { return _nameWidth; }
    void setNameWidth(double width);
    double nameHeight() const { return _nameHeight; }
    void setNameHeight(double height);
    bool imageFailed() const { return _imageFailed; }
    void setImageFailed(bool failed);

    QColor backgroundColor() const;
    double radius() const;
    double aspectRatio() const { return _single ? singleAspectRatio : gridAspectRatio; }
    double scale() const { return _cardWidth / 176.0; }
    double padding() const { return _single ? 40 : 16 * scale(); }
    double bottomGap() const { return _single ? 14 : 0; }
    double pictureHeight() const { return 135 * scale(); }

    QString imageSource() const;
    bool pictureCovers() const;
    bool showPlaceholder() const { return _imageFailed; }
    QString placeholderSource() const;
    bool placeholderFills() const;

    QString nameText() const;
    QString shownName() const { return _shownName; }
    // text laid out in font within width (broken as the view's wrapping breaks it) in at most maxLines
    // lines joined by "\n"; a text that needs more ends its last line with "…".
    static QString cutToLines(const QString &text, const QFont &font, double width, int maxLines);
    // At the group's common size when the card is in a group, else at its own fitted size.
    QFont nameFont() const;
    double nameFontSize() const;
    double fittedNameSize() const { return _fitted; }
    double nameLineHeight() const { return nameFontSize() * lineHeightFactor; }
    QColor nameColor() const;
    int nameMaxLines() const { return 2; }

    QString sizeText() const { return sizeTextOf(_r); }
    bool sizeVisible() const { return !sizeText().isEmpty(); }
    double sizeGap() const { return sizeVisible() ? 5 : 0; }
    QFont sizeFont() const;
    QColor sizeColor() const;
    QString priceText() const { return priceTextOf(_r); }
    QString currencyText() const;
    QFont priceFont() const;
    double rowLineHeight() const;
    QColor priceColor() const;
    QColor currencyColor() const;
    QString priceStyledText() const;

signals:
    void changed();
    void nameBoxChanged();
    // The name's drawn size changed (own fit, the group's size, or anything that changes the rest).
    void nameFontChanged();
    void shownNameChanged();

private:
    void refit();
    void updateShownName();
    QFont nameFontAt(double size) const;
    double rowFontSize() const;

    Recommendation _r;
    QVariantMap _map;
    bool _single = false;
    QPointer<TextSizeGroup> _group;
    double _cardWidth = 176;
    double _nameWidth = 0;
    double _nameHeight = 0;
    bool _imageFailed = true;
    double _fitted = 10;
    QString _shownName;
    EventSubscription _imageLoaded;
    QMetaObject::Connection _designConnection;
    ScaleSubscription _scale;
};
