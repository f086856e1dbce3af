#pragma once
// One open modal dialog (WidgetGeneralDialog): its route name, the view that
// draws its content, that view's model, and how it may be closed. The value
// it closes with completes the task that opened it.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>
#include <QtQml/qqmlregistration.h>

class DialogRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialogs open through the dialog navigator")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString view READ view CONSTANT)
    Q_PROPERTY(QObject *model READ model CONSTANT)
    Q_PROPERTY(bool isCancelable READ isCancelable CONSTANT)
    Q_PROPERTY(bool closing READ closing NOTIFY closingChanged)
public:
    // Takes ownership of model.
    DialogRoute(QString name, QString view, QObject *model, bool isCancelable, QObject *parent = nullptr);

    QString name() const { return _name; }
    QString view() const { return _view; }
    QObject *model() const { return _model; }
    bool isCancelable() const { return _isCancelable; }
    bool closing() const { return _closing; }
    std::optional<QVariant> result() const { return _result; }

    // Closes with the value; a second close does nothing.
    Q_INVOKABLE void close(const QVariant &value = QVariant());
    // A tap outside the panel or on the close icon: closes with true when cancelable.
    Q_INVOKABLE void cancelTap();
    // The system back action never pops by itself: closes without a value when cancelable.
    Q_INVOKABLE void backAttempt();

signals:
    void closed(const QVariant &value);
    void closingChanged();

private:
    QString _name;
    QString _view;
    QObject *_model;
    bool _isCancelable;
    bool _closing = false;
    std::optional<QVariant> _result;
};
