/*
 * Copies each request into a plain record, asks the handler for an answer and writes it through
 * Qt's responder, either at once or from a timer. It all runs on the event loop, so a test has to
 * keep the loop turning while it waits for an answer.
 */
#include "support/fake_http_server.h"

#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

// Header names are compared without case, as HTTP requires, and the first match wins. An absent
// header and an empty one both give an empty array; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QAbstractHttpServer(parent)
{
    // Port 0 lets the system pick a free port, so several servers can run side by side. listen()
    // returns the chosen port, or 0 when it fails.
    _port = listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QString FakeHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

int FakeHttpServer::countPath(const QString &part) const
{
    int n = 0;
    for (const auto &r : requests)
        n += r.path.contains(part) ? 1 : 0;
    return n;
}

namespace {
QString methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

void respond(QHttpServerResponder &responder, const FakeAnswer &answer)
{
    // The cast lets a test send a status by its number.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
    responder.writeHeader("Content-Type", answer.contentType);
    for (const auto &h : answer.headers)
        responder.writeHeader(h.first, h.second);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder.writeBody(answer.body);
}
} // namespace

bool FakeHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest r;
    r.method = methodName(request.method());
    // Decoded and without the query: a request for /a%20b?x=1 gives "/a b" here and /a%20b in
    // rawPath.
    r.path = request.url().path();
    r.rawPath = request.url().path(QUrl::FullyEncoded);
    r.query = request.query();
    r.headers = request.headers();
    r.body = request.body();
    // Stored before the handler runs, so a handler that looks at requests finds the current one in
    // it.
    requests << r;
    const FakeAnswer answer = handler ? handler(r) : FakeAnswer::text(404, "no handler");
    emit requestArrived(r.path);
    // Shared so that the timer's lambda can keep the responder alive after this method has
    // returned.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (answer.delayMs <= 0) {
        respond(*responder, answer);
        return true;
    }
    // The client may hang up during the delay. The QPointer turns null once the socket is deleted,
    // and the state check covers a socket that is closed but still exists. Passing this as the
    // timer's context cancels the answer if the server is destroyed first.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(answer.delayMs, this, [responder, answer, alive] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            respond(*responder, answer);
    });
    return true;
}

void FakeHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto responder = makeResponder(request, socket);
    respond(responder, FakeAnswer::text(404, "missing"));
}
