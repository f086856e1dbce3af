/*
 * The handler deals only in plain values, a RecordedRequest in and a FakeAnswer out, so fakes
 * built on this class need no knowledge of sockets. The constructor already listens, which makes
 * port() and baseUrl() usable straight away.
 */
#pragma once
// A scripted HTTP server on 127.0.0.1 for tests: records every request and
// answers through a handler, optionally after a delay.
#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHttpServerRequest>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <vector>

struct FakeAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // Sent in addition to Content-Type and Content-Length, which are written from the other
    // fields.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // Zero or less answers immediately; other requests are still served while a delayed answer
    // waits.
    int delayMs = 0;

    static FakeAnswer json(int status, const QByteArray &body)
    {
        FakeAnswer a;
        a.status = status;
        a.body = body;
        return a;
    }
    static FakeAnswer text(int status, const QByteArray &body)
    {
        FakeAnswer a = json(status, body);
        a.contentType = "text/plain";
        return a;
    }
};

struct RecordedRequest {
    QString method;
    QString path;
    QString rawPath; // as sent, escapes kept
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

class FakeHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit FakeHttpServer(QObject *parent = nullptr);
    quint16 port() const { return _port; }
    QString baseUrl() const;

    // While unset, every request gets 404. FakeBackend puts its whole routing here, so assigning
    // another handler replaces that routing.
    std::function<FakeAnswer(const RecordedRequest &)> handler;
    QList<RecordedRequest> requests;
    int countPath(const QString &part) const;

signals:
    // Emitted after the handler has returned but before the answer is written, so it does not mean
    // that the client has its reply.
    void requestArrived(const QString &path);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    quint16 _port = 0;
};
