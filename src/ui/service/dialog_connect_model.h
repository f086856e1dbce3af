#pragma once
// DialogConnect: pairing an unpaired display by the code the terminal shows.
// The code → a token when none is stored → the pairing payload for the code
// (404: a wrong code, shown under the field) → the user confirms the
// restaurant → the payload is stored → connect → the first subscribe → the
// status dialog.
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcoroqmltask.h>

#include "app/models/payload/payload_data.h"

class DialogConnectModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the dialog navigator")
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(bool isCodeError READ isCodeError NOTIFY changed)
    Q_PROPERTY(bool canAccept READ canAccept NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    explicit DialogConnectModel(QObject *parent = nullptr) : QObject(parent) {}

    QString code() const { return _code; }
    // Every change of the field clears the code error. The code is free text, kept as typed.
    void setCode(const QString &code);
    bool isCodeError() const { return _isCodeError; }
    bool canAccept() const { return !_code.isEmpty(); }
    QString errorText() const;

    // The accept button.
    Q_INVOKABLE QCoro::QmlTask accept();
    QCoro::Task<> onButtonTap();
    QCoro::Task<> handleCode(QString code);
    QCoro::Task<> onResponsePayload(RootPayload rootPayload);

    // A 404 for the code: the error under the field until the next keystroke.
    void setCodeError(bool error);
    // The confirmation's message for a restaurant.
    static QString confirmMessage(const QString &restaurant);

signals:
    void changed();

private:
    // The dialog is still open (its route not closing).
    bool isShown() const;

    QString _code;
    bool _isCodeError = false;
};
