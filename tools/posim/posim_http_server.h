#pragma once
// HTTP on 127.0.0.1 for the simulator. Qt parses the requests; the answer is
// written by us, possibly much later (slow or silent fault switches, a queue
// declared on the broker thread), and only while the client's socket is still
// there, which the responder of this Qt version cannot promise.
#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>

#include <nlohmann/json.hpp>

struct PosimRequest {
    QByteArray method;
    QString path;
    QStringList segments; // the path split on "/", empty parts dropped
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

struct PosimReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static PosimReply json(int status, const nlohmann::ordered_json &document);
    static PosimReply bytes(int status, const QByteArray &contentType, const QByteArray &body);
};

// Called at most once; a reply that is never given leaves the client waiting.
using PosimRespond = std::function<void(const PosimReply &)>;

class PosimHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<void(const PosimRequest &, PosimRespond)>;

    explicit PosimHttpServer(Handler handler, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler _handler;
};
