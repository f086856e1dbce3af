#pragma once
// DialogSettingsPin: four digits typed into a hidden field and shown in four
// cells; accepting the right PIN closes the dialog with "true", anything else
// shows the error and keeps the digits. The PIN is never logged.
#include <QObject>
#include <QStringList>
#include <functional>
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
    // The accept button: closes with "true" for the right PIN, else shows the error.
    Q_INVOKABLE void accept();

signals:
    void changed();

private:
    MaskTextInputFormatter _formatter = MaskTextInputFormatter::digits(length);
    QString _fieldText;
    QString _errorText;
    std::function<QString()> _pin;
};
