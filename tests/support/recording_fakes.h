#pragma once
// Recording stand-ins for the collaborators the backend services call: the
// dialog navigator, the broker consumer and the connection-health monitor.
#include <QList>
#include <QPair>
#include <QStringList>
#include <stdexcept>

#include "app/services/consumer_starter.h"
#include "app/services/dialog_navigator.h"
#include "app/services/subscribe_health_marks.h"
#include "support/async/async_completer.h"

class RecordingDialogNavigator : public DialogNavigator {
public:
    bool hasView = true;
    // Alerts close by themselves at once unless a test holds them open.
    bool holdOpen = false;
    // The values the next alerts close with, in order (a confirmation's "true"); none once used up.
    QList<QVariant> answers;
    QList<AlertRequest> alerts;
    int backStackCleared = 0;
    QList<AsyncCompleter<>> open;

    bool hasCurrentView() const override { return hasView; }
    // The route names of the service dialogs asked for, with their cancelable flag.
    QList<QPair<QString, bool>> dialogs;
    QCoro::Task<QVariant> showAlert(AlertRequest request) override
    {
        alerts << request;
        const QVariant answer = answers.isEmpty() ? QVariant() : answers.takeFirst();
        if (!holdOpen)
            co_return answer;
        AsyncCompleter<> closed;
        open << closed;
        co_await closed;
        co_return answer;
    }
    QCoro::Task<QVariant> showDialog(QString name, bool isCancelable) override
    {
        dialogs << qMakePair(name, isCancelable);
        co_return QVariant();
    }
    void clearBackStack() override { ++backStackCleared; }
    // Presses the button of the oldest open alert, which then closes.
    void pressButton()
    {
        if (open.isEmpty())
            return;
        const int index = int(alerts.size() - open.size());
        if (alerts[index].onButton)
            alerts[index].onButton();
        open.takeFirst().complete();
    }
    QStringList titles() const
    {
        QStringList t;
        for (const auto &a : alerts)
            t << a.title;
        return t;
    }
};

class FakeConsumerStarter : public ConsumerStarter {
public:
    QList<RabbitMQConfig> started;
    QString failWith; // empty: starting succeeds
    QCoro::Task<> startListen(RabbitMQConfig config) override
    {
        started << config;
        if (!failWith.isEmpty())
            throw std::runtime_error(failWith.toStdString());
        co_return;
    }
};

class RecordingHealthMarks : public SubscribeHealthMarks {
public:
    QStringList successes;                 // sources
    QList<QPair<QString, QString>> errors; // (error, source)
    void markSubscribeSuccess(const QString &source) override { successes << source; }
    void markSubscribeError(const QString &error, const QString &source) override { errors << qMakePair(error, source); }
    int errorsFrom(const QString &source) const
    {
        int n = 0;
        for (const auto &e : errors)
            n += e.second == source ? 1 : 0;
        return n;
    }
};
