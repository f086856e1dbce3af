#pragma once
// DialogConnect: pairing an unpaired display by the code the terminal shows.
// The dialog holds the code and shows what ServicePairing says of it: a wrong
// code (404) under the field until the next keystroke. The road from the code
// to the status dialog is the service's.
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcoroqmltask.h>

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
    // The code goes to ServicePairing, which tells this dialog when it is refused.
    QCoro::Task<> handleCode(QString code);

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
