/*
 * Checks typed digits against a PIN fetched at the moment of accepting, and steers the hidden
 * field's focus through signals. Text goes through edit(), whose formatter state feeds both the
 * cells and the comparison in accept(). Taps and application state changes meet in refocusAfter(),
 * which drops the focus at once and restores it from a timer.
 */
#include "ui/service/dialog_settings_pin_model.h"

#include <QGuiApplication>
#include <QTimer>

#include "app/services/service_terminals.h"
#include "branding/translate/app_translates.h"
#include "support/di/service_registry.h"
#include "ui/shell/dialog_route.h"

// An empty function is replaced by a lookup in ServiceTerminals.
DialogSettingsPinModel::DialogSettingsPinModel(std::function<QString()> pin, QObject *parent)
    : QObject(parent), _pin(pin ? std::move(pin) : [] { return service<ServiceTerminals>().getSettingsPin(); })
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &DialogSettingsPinModel::lifecycleChanged);
}

bool DialogSettingsPinModel::shown() const
{
    const auto *route = qobject_cast<DialogRoute *>(parent());
    return !route || !route->closing();
}

void DialogSettingsPinModel::refocusAfter(int ms)
{
    emit focusOff();
    // The dialog may start closing during the delay, so shown() is asked again when the timer
    // fires; with this as context, a destroyed model gets no call.
    QTimer::singleShot(ms, this, [this] {
        if (shown())
            emit focusOn();
    });
}

void DialogSettingsPinModel::codeAreaTap(bool keyboardShown)
{
    if (!keyboardShown)
        refocusAfter(tapRefocusMs);
}

void DialogSettingsPinModel::lifecycleChanged(Qt::ApplicationState state)
{
    // Before the first recorded state _lastState is empty and matches nothing, so a first Active
    // does refocus.
    if (_lastState == Qt::ApplicationInactive && state == Qt::ApplicationActive)
        return;
    if (state == Qt::ApplicationActive && shown())
        refocusAfter(resumeRefocusMs);
    _lastState = state;
}

QStringList DialogSettingsPinModel::cellStates() const
{
    QStringList states;
    const int entered = int(digits().size());
    // Two digits give entered, entered, next, empty; with four digits no cell is next.
    for (int i = 0; i < length; ++i)
        states << (i < entered ? QStringLiteral("entered") : i == entered ? QStringLiteral("next") : QStringLiteral("empty"));
    return states;
}

QString DialogSettingsPinModel::edit(const QString &text)
{
    const TextEditingValue result = _formatter.formatEditUpdate({_fieldText, int(_fieldText.size())}, {text, int(text.size())});
    // A visible error counts as a difference too, so clearing it reaches the view even when the
    // formatter leaves the text as it was.
    const bool differs = result.text != _fieldText || !_errorText.isEmpty();
    _fieldText = result.text;
    _errorText.clear();
    if (differs)
        emit changed();
    return _fieldText;
}

void DialogSettingsPinModel::accept()
{
    emit focusOff();
    const QString pin = _pin();
    // The length test keeps an empty entry from matching an empty PIN.
    if (digits().size() == length && digits() == pin) {
        if (auto *route = qobject_cast<DialogRoute *>(parent()))
            route->close(QStringLiteral("true"));
        return;
    }
    _errorText = toString(AppTranslates::settingsPinErrorCode);
    emit changed();
}
