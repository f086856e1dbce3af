#pragma once
// The design in force for QML. Mirrors the design service: the preset and
// theme answers, the divider size, the resolved records of the three presets
// (colour slots as colours, text-style slots as style maps) and the readable
// keys of the configuration. One change signal on every design update, so
// every binding that reads a property restyles. The Design singleton
// (qml/Design.qml) builds configSwitch/textSwitch on these properties.
// It mirrors the registered design service, the one the library functions read.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantMap>

#include "branding/models/text_style.h"

class ServiceVarnelDesign;

class DesignModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString preset READ preset NOTIFY changed)
    Q_PROPERTY(bool isBasic READ isBasic NOTIFY changed)
    Q_PROPERTY(bool isClassic READ isClassic NOTIFY changed)
    Q_PROPERTY(bool isModern READ isModern NOTIFY changed)
    Q_PROPERTY(bool isLight READ isLight NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(QString colorTheme READ colorTheme NOTIFY changed)
    Q_PROPERTY(double dividerSize READ dividerSize NOTIFY changed)
    Q_PROPERTY(bool isDefaultUpperCase READ isDefaultUpperCase NOTIFY changed)
    Q_PROPERTY(QVariantMap basic READ basic NOTIFY changed)
    Q_PROPERTY(QVariantMap classic READ classic NOTIFY changed)
    Q_PROPERTY(QVariantMap modern READ modern NOTIFY changed)
    Q_PROPERTY(QVariantMap config READ config NOTIFY changed)
    Q_PROPERTY(QColor progressOverlayColor READ progressOverlayColor NOTIFY changed)
public:
    explicit DesignModel(ServiceVarnelDesign &design, QObject *parent = nullptr);

    QString preset() const { return _preset; }
    bool isBasic() const { return _isBasic; }   // "preset" is exactly basic
    bool isClassic() const { return _isClassic; }
    bool isModern() const { return _isModern; } // "preset" is exactly modern
    bool isLight() const { return !_isDark; }
    bool isDark() const { return _isDark; }
    QString colorTheme() const { return _isDark ? QStringLiteral("dark") : QStringLiteral("light"); }
    double dividerSize() const { return _dividerSize; }
    bool isDefaultUpperCase() const { return _upperCase; }
    QVariantMap basic() const { return _basic; }
    QVariantMap classic() const { return _classic; }
    QVariantMap modern() const { return _modern; }
    QVariantMap config() const { return _config; }
    // The modal progress overlay: the configured tone, else the preset's dark slot at its alpha.
    QColor progressOverlayColor() const { return _overlay; }

    // A style map of the records scaled for the screen: font (QFont), pixelSize, lineHeight (pixels, 0 when the
    // style has none) and letterSpacing. Sizes default to 14 design units.
    Q_INVOKABLE QVariantMap textStyle(const QVariantMap &style, double fontFactor) const;
    // Debug choices ("" for none): rebuild the design and announce it.
    Q_INVOKABLE void setPreset(const QString &preset);
    Q_INVOKABLE void setColorTheme(const QString &theme);
    // The text in capitals unless the design says "caps" is false.
    Q_INVOKABLE QString upper(const QString &text) const;

    static QVariantMap styleMap(const TextStyle &style);
    // Design families fall back to installed faces: narrow widths and "Helsa Display" to Roboto Condensed.
    static QFont font(const QString &family, double pixelSize, std::optional<double> weight, std::optional<double> width,
                      std::optional<double> letterSpacing);

signals:
    void changed();

private:
    void rebuild();

    ServiceVarnelDesign &_design;
    QString _preset;
    bool _isBasic = true, _isClassic = false, _isModern = false, _isDark = false, _upperCase = true;
    double _dividerSize = 1;
    QVariantMap _basic, _classic, _modern, _config;
    QColor _overlay;
};
