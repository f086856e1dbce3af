#pragma once
// The simulator's broker client. rabbitmq-c blocks, so one instance lives on
// its own worker thread and only that thread touches the connection; callers
// post work with QMetaObject::invokeMethod and get the outcome as queued
// signals. A broken connection is dropped and rebuilt on the next request, so
// a broker restart costs at most the messages published while it was away.
#include <QObject>
#include <QSet>
#include <QString>

#include <amqp.h>

struct BrokerAccount {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5672;
    QString vhost = QStringLiteral("/");
    QString user;
    QString password;
};

class AmqpPublisher : public QObject {
    Q_OBJECT
public:
    explicit AmqpPublisher(const BrokerAccount &account);
    ~AmqpPublisher() override;

    // Worker-thread calls (post them with invokeMethod).
    void declareQueue(const QString &queue, quint64 ticket);
    void publish(const QString &queue, const QByteArray &body, quint64 ticket);

signals:
    void queueDeclared(quint64 ticket, bool ok, const QString &error);
    void published(quint64 ticket, bool ok, qint64 publishedAtMs, const QString &error);

private:
    bool ensureConnected(QString &error);
    void dropConnection();
    bool declare(const QString &queue, QString &error);
    // Publishes with confirms; `returned` tells a message the broker could not
    // route (its queue is gone), which the caller answers by declaring again.
    bool publishOnce(const QString &queue, const QByteArray &body, bool &returned, QString &error);
    bool replyOk(const amqp_rpc_reply_t &reply, const char *what, QString &error);

    BrokerAccount _account;
    amqp_connection_state_t _conn = nullptr;
    QSet<QString> _declared;
};
