#pragma once
// The page indicator of the idle slideshow and the promotions carousel:
// nothing for fewer than two pages, dots up to five, "3 / 12" from six on,
// drawn in the active preset's colours.
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct SliderIndicatorView {
    enum class Form { none, dots, text };
    Form form = Form::none;
    QString text;
    static SliderIndicatorView from(int count, int currentIndex, int textFrom = 6);
};

class WidgetSliderIndicatorModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SliderIndicatorModel)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY changed)
    Q_PROPERTY(int textFrom READ textFrom WRITE setTextFrom NOTIFY changed)
    Q_PROPERTY(QString form READ form NOTIFY changed) // "none", "dots", "text"
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QVariantMap look READ look NOTIFY lookChanged)
public:
    explicit WidgetSliderIndicatorModel(QObject *parent = nullptr);
    ~WidgetSliderIndicatorModel() override;

    int count() const { return _count; }
    void setCount(int count);
    int currentIndex() const { return _currentIndex; }
    void setCurrentIndex(int index);
    int textFrom() const { return _textFrom; }
    void setTextFrom(int from);
    QString form() const;
    QString text() const { return SliderIndicatorView::from(_count, _currentIndex, _textFrom).text; }
    QVariantMap look() const { return _look; }

    // box: {color, radius, padding}; current and other dots: {size, radius, color, borderWidth, borderColor};
    // dotSpacing; textBox: {color, width, height, radius}; text: a text look.
    static QVariantMap buildLook();

signals:
    void changed();
    void lookChanged();

private:
    void restyle();

    int _count = 0;
    int _currentIndex = 0;
    int _textFrom = 6;
    QVariantMap _look;
    int _scaleListener = 0;
};
