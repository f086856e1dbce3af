#pragma once
// What one promotion card shows in the active preset: which layout, the
// labels (the first one marked), frame and tone colours, the name's line
// limit, the background picture or the preset's stub, and what happens when
// the picture fails (logged, recorded once in the context holder's failed
// list, the context-changed event posted so the card drops out).
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/design/scale_subscription.h"

class PromoCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The promotion and the carousel's single flag.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY promotionChanged)
    Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY promotionChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY promotionChanged)
    Q_PROPERTY(bool single READ single WRITE setSingle NOTIFY promotionChanged)

    Q_PROPERTY(QString layout READ layout NOTIFY changed) // "basic", "classic", "modern"
    Q_PROPERTY(int nameLineLimit READ nameLineLimit NOTIFY changed)
    Q_PROPERTY(QVariantList labels READ labels NOTIFY changed) // [{text, fill, border, textColor, first}]
    Q_PROPERTY(QVariantMap labelStyle READ labelStyle NOTIFY changed)
    Q_PROPERTY(double labelHeight READ labelHeight NOTIFY changed)   // pixels
    Q_PROPERTY(double labelPadding READ labelPadding NOTIFY changed) // pixels, left and right
    Q_PROPERTY(double labelRadius READ labelRadius NOTIFY changed)
    Q_PROPERTY(double labelBorder READ labelBorder NOTIFY changed)
    Q_PROPERTY(double labelCaptionTop READ labelCaptionTop NOTIFY changed) // pixels from the box's top to the caption's line
    Q_PROPERTY(double bottomGap READ bottomGap NOTIFY changed) // below the name in basic: room for the page indicator
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QColor frameColor READ frameColor NOTIFY changed)
    Q_PROPERTY(QColor toneBase READ toneBase NOTIFY changed)         // classic: fill at 0.3
    Q_PROPERTY(QColor toneGradient READ toneGradient NOTIFY changed) // classic: 0.6 at the bottom to 0 at the top
    Q_PROPERTY(double modernToneFraction READ modernToneFraction CONSTANT)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QString stubAsset READ stubAsset NOTIFY changed)
    Q_PROPERTY(QString stubNetworkUrl READ stubNetworkUrl NOTIFY changed)
    Q_PROPERTY(bool stubIsSvg READ stubIsSvg NOTIFY changed)
    // What the stub's Image shows: the asset, or the debug host's vector picture; "" when the stub is
    // the debug host's raster picture (drawn through the cache by WidgetNetworkImage).
    Q_PROPERTY(QString stubSource READ stubSource NOTIFY changed)
public:
    explicit PromoCardModel(QObject *parent = nullptr);

    QString name() const { return _name; }
    void setName(const QString &name);
    QStringList tags() const { return _tags; }
    void setTags(const QStringList &tags);
    QString imageUrl() const { return _imageUrl; }
    void setImageUrl(const QString &url);
    bool single() const { return _single; }
    void setSingle(bool single);

    QString layout() const { return _layout; }
    int nameLineLimit() const { return _layout == u"modern" ? 2 : 3; }
    QVariantList labels() const { return _labels; }
    QVariantMap labelStyle() const { return _labelStyle; }
    double labelHeight() const { return _labelHeight; }
    double labelPadding() const { return _labelPadding; }
    double labelRadius() const { return _layout == u"basic" ? 4 : 0; }
    double labelBorder() const { return _layout == u"modern" ? 2 : 0; }
    double labelCaptionTop() const { return _labelCaptionTop; }
    double bottomGap() const { return _single ? 0 : 40; }
    QColor backgroundColor() const { return _background; }
    QColor frameColor() const { return _frame; }
    QColor toneBase() const { return _toneBase; }
    QColor toneGradient() const { return _toneGradient; }
    double modernToneFraction() const { return 63.0 / 110; }
    bool hasImage() const { return !_imageUrl.isEmpty(); }
    QString stubAsset() const { return _stubAsset; }
    QString stubNetworkUrl() const { return _stubNetworkUrl; }
    bool stubIsSvg() const { return _stubIsSvg; }
    QString stubSource() const;

    // The picture reported a load error: logged, recorded and announced at once.
    Q_INVOKABLE void imageLoadFailed(const QString &error);
    // The picture shows its error state: logged, recorded and announced on the next turn of the loop.
    Q_INVOKABLE void imageErrorShown(const QString &error);

    Q_INVOKABLE void refresh();

signals:
    void promotionChanged();
    void changed();

private:
    // True when the address was new to the failed list.
    bool recordFailed() const;

    QString _name, _imageUrl;
    QStringList _tags;
    bool _single = false;
    QString _layout;
    QVariantList _labels;
    QVariantMap _labelStyle;
    double _labelHeight = 0, _labelPadding = 0, _labelCaptionTop = 0;
    QColor _background, _frame, _toneBase, _toneGradient;
    QString _stubAsset, _stubNetworkUrl;
    bool _stubIsSvg = false;
    QMetaObject::Connection _design;
    ScaleSubscription _scale;
};
