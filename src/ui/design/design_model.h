#pragma once
// The design in force for QML, the singleton `Design`. Mirrors the registered
// design service: the preset and theme answers, the divider size, the resolved
// records of the three presets (colour slots as colours, text-style slots as
// style maps) and the readable keys of the configuration. One change signal
// on every design update (and on every rescale, since text styles carry
// scaled sizes), so every binding that reads a property restyles.
//
// configSwitch and textSwitch are properties holding functions: a binding
// that calls Design.configSwitch(a, b, c) reads the property first and so
// re-evaluates after every design update, whatever its arguments are.
#include <QColor>
#include <QFont>
#include <QJSValue>
#include <QObject>
#include <QVariantMap>
#include <optional>
#include <utility>
#include <QtQml/qqmlregistration.h>

#include "branding/models/text_style.h"

class ServiceVarnelDesign;

class QQmlEngine;
class QJSEngine;
class ServiceDisplayScale;

class DesignModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Design)
    QML_SINGLETON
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
    Q_PROPERTY(QColor dialogBarrierColor READ dialogBarrierColor NOTIFY changed)
    Q_PROPERTY(QColor dialogPanelColor READ dialogPanelColor NOTIFY changed)
    // Text on modern's dialog panel (titles, messages, typed codes): the panel's opposite.
    Q_PROPERTY(QColor modernDialogInk READ modernDialogInk NOTIFY changed)
    // Muted texts on the dialog panel (the field's hint; the alert's error label under classic and modern):
    // basic "basic_2", classic and modern "dark_1", each replaced where it would vanish on the panel.
    Q_PROPERTY(QColor dialogMutedColor READ dialogMutedColor NOTIFY changed)
    // Error texts and lines on modern's dialog panel: "error", or "general" where the theme's "error" would vanish.
    Q_PROPERTY(QColor modernDialogError READ modernDialogError NOTIFY changed)
    // The system navigation bar under a page frame.
    Q_PROPERTY(QColor navigationBarColor READ navigationBarColor NOTIFY changed)
    // Both buttons: "button_border_radius" when set, else basic 4, classic and modern 0.
    Q_PROPERTY(double buttonRadius READ buttonRadius NOTIFY changed)
    // WidgetAppProgressIndicator: "default" (the dots), "image" (preloaderSource) or "empty".
    Q_PROPERTY(QString preloaderKind READ preloaderKind NOTIFY changed)
    Q_PROPERTY(QString preloaderSource READ preloaderSource NOTIFY changed)
    // configSwitch(basic, classic, modern): the value of the active preset (classic, else modern, else basic).
    Q_PROPERTY(QJSValue configSwitch READ configSwitchFunction NOTIFY changed)
    // textSwitch(basic, classic, modern): the chosen style map scaled for the screen
    // ({ font, pixelSize, lineHeight, letterSpacing }); see DesignText.qml.
    Q_PROPERTY(QJSValue textSwitch READ textSwitchFunction NOTIFY changed)
    // onlyBasic(x) / onlyModern(x): x under that preset, else null (for a Loader's sourceComponent).
    Q_PROPERTY(QJSValue onlyBasic READ onlyBasicFunction NOTIFY changed)
    Q_PROPERTY(QJSValue onlyModern READ onlyModernFunction NOTIFY changed)
public:
    // scale: the factors text styles are scaled with (font factor 1 without it).
    explicit DesignModel(ServiceVarnelDesign &design, ServiceDisplayScale *scale = nullptr, QObject *parent = nullptr);
    // One per QML engine, over the registered design and scale services.
    static DesignModel *create(QQmlEngine *qml, QJSEngine *js);

    // The preset rule, for C++ view models: classic, else modern, else basic.
    template <class T> T configSwitch(T basicValue, T classicValue, T modernValue) const
    {
        return _isClassic ? classicValue : _isModern ? modernValue : basicValue;
    }
    QJSValue configSwitchFunction() const { return _configSwitchFn; }
    QJSValue textSwitchFunction() const { return _textSwitchFn; }
    QJSValue onlyBasicFunction() const { return _onlyBasicFn; }
    QJSValue onlyModernFunction() const { return _onlyModernFn; }
    double fontFactor() const;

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
    // WidgetGeneralDialog: the barrier under the panel and the panel itself.
    QColor dialogBarrierColor() const { return _barrier; }
    QColor dialogPanelColor() const { return _panel; }
    QColor modernDialogInk() const { return _modernInk; }
    QColor dialogMutedColor() const { return _dialogMuted; }
    QColor modernDialogError() const { return _modernError; }
    double buttonRadius() const { return _buttonRadius; }
    QColor navigationBarColor() const { return _navigationBar; }
    QString preloaderKind() const { return _preloaderKind; }
    QString preloaderSource() const { return _preloaderSource; }
    // The progress indicator's choice for a "preloader_file" value: kind and asset path.
    static std::pair<QString, QString> preloaderFor(const std::optional<QString> &file);

    // A style map of the records scaled for the screen: font (QFont), pixelSize, lineHeight (pixels, 0 when the
    // style has none) and letterSpacing. Sizes default to 14 design units.
    Q_INVOKABLE QVariantMap textStyle(const QVariantMap &style, double fontFactor) const;
    // Debug choices ("" for none): rebuild the design and announce it.
    Q_INVOKABLE void setPreset(const QString &preset);
    Q_INVOKABLE void setColorTheme(const QString &theme);
    // The text in capitals unless the design says "caps" is false.
    Q_INVOKABLE QString upper(const QString &text) const;

    ~DesignModel() override;
    static QVariantMap styleMap(const TextStyle &style);
    // Design families fall back to installed faces: narrow widths and "Helsa Display" to Roboto Condensed.
    static QFont font(const QString &family, double pixelSize, std::optional<double> weight, std::optional<double> width,
                      std::optional<double> letterSpacing);

signals:
    void changed();

private:
    void rebuild();
    void rebuildFunctions();

    ServiceVarnelDesign &_design;
    ServiceDisplayScale *_scale = nullptr;
    int _scaleListener = -1;
    QJSEngine *_js = nullptr;
    QJSValue _factory, _configSwitchFn, _textSwitchFn, _onlyBasicFn, _onlyModernFn;
    QString _preset;
    bool _isBasic = true, _isClassic = false, _isModern = false, _isDark = false, _upperCase = true;
    double _dividerSize = 1;
    QVariantMap _basic, _classic, _modern, _config;
    QColor _overlay, _barrier, _panel, _modernInk, _dialogMuted, _modernError, _navigationBar;
    double _buttonRadius = 4;
    QString _preloaderKind, _preloaderSource;
};
