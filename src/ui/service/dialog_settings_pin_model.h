#pragma once
// DialogSettingsPin: four digits typed into a hidden field and shown in four
// cells; accepting the right PIN closes the dialog with "true", anything else
// shows the error and keeps the digits. The PIN is never logged. The model
// also decides when the hidden field gives up and takes back the focus (and
// with it the keypad): off on accept, back after a tap on the code area and
// after the return from the background.
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <QtQml/qqmlregistration.h>

#include "support/libs/mask_text_input_formatter.h"

class DialogSettingsPinModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the dialog navigator")
    Q_PROPERTY(QString digits READ digits NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Per cell: "entered", "next" (the cell the next digit goes to) or "empty".
    Q_PROPERTY(QStringList cellStates READ cellStates NOTIFY changed)
public:
    static constexpr int length = 4;
    // pin: the settings PIN in force (by default the terminal's, else the installation's).
    explicit DialogSettingsPinModel(std::function<QString()> pin = {}, QObject *parent = nullptr);

    QString digits() const { return _formatter.getUnmaskedText(); }
    QString errorText() const { return _errorText; }
    QStringList cellStates() const;

    // The hidden field changed from its last text to text: the formatted text
    // (at most four digits) the field shows from now on. Clears the error.
    Q_INVOKABLE QString edit(const QString &text);
    // The accept button: takes the focus off the field (the keypad closes), then closes with "true"
    // for the right PIN, else shows the error.
    Q_INVOKABLE void accept();
    // A tap on the code area: without the on-screen keyboard the field lets go of the focus and takes it
    // again a moment later, which brings the keypad back; with the keyboard shown nothing happens.
    Q_INVOKABLE void codeAreaTap(bool keyboardShown);
    // The application's lifecycle moved to state (the model listens to the application itself; tests
    // call this directly). Back in the foreground the field takes the focus again; the mere return of
    // the window focus (inactive to active) is ignored and not remembered.
    void lifecycleChanged(Qt::ApplicationState state);

    static constexpr int tapRefocusMs = 1;
    static constexpr int resumeRefocusMs = 10;

signals:
    void changed();
    // The view moves the focus of the hidden field.
    void focusOff();
    void focusOn();

private:
    // Still open: not closing, or not in a dialog at all (tests).
    bool shown() const;
    void refocusAfter(int ms);

    std::optional<Qt::ApplicationState> _lastState;
    MaskTextInputFormatter _formatter = MaskTextInputFormatter::digits(length);
    QString _fieldText;
    QString _errorText;
    std::function<QString()> _pin;
};
