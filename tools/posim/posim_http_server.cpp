/*
 * Bridges Qt's request objects to one handler function and writes the HTTP/1.1 answers by hand.
 * handleRequest copies what the handler needs into a PosimRequest and passes it on with a
 * PosimRespond closure. That closure owns what an answer needs later: a guarded socket pointer, an
 * answered flag and the connection mode. The handler may call it at once or long after
 * handleRequest has returned.
 */
#include "posim_http_server.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// The handlers compare against these upper-case names, such as "POST", so a changed spelling here
// turns into 405 answers there.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}
} // namespace

PosimReply PosimReply::json(int status, const nlohmann::ordered_json &document)
{
    PosimReply reply;
    reply.status = status;
    reply.body = QByteArray::fromStdString(document.dump());
    return reply;
}

PosimReply PosimReply::bytes(int status, const QByteArray &contentType, const QByteArray &body)
{
    PosimReply reply;
    reply.status = status;
    reply.contentType = contentType;
    reply.body = body;
    return reply;
}

PosimHttpServer::PosimHttpServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent)
    , _handler(std::move(handler))
{
}

bool PosimHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    PosimRequest copy;
    copy.method = methodName(request.method());
    copy.path = request.url().path();
    copy.segments = copy.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    copy.query = request.query();
    // Names are lowered because PosimRequest::header lowers its argument before the lookup. A name
    // that occurs twice keeps the value inserted last.
    for (const auto &[name, value] : request.headers())
        copy.headers.insert(name.toLower(), value);
    copy.body = request.body();
    const bool closeAfter = copy.header("connection").toLower() == "close";

    // The socket can be deleted before a late answer; QPointer then turns null, where a raw
    // pointer would dangle.
    QPointer<QTcpSocket> guard(socket);
    // Shared, because std::function may be copied: a second call through another copy must still
    // see that the first one answered.
    auto answered = std::make_shared<bool>(false);
    PosimRespond respond = [guard, answered, closeAfter](const PosimReply &reply) {
        if (*answered)
            return;
        *answered = true;
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return; // the client gave up meanwhile
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        // These two statuses have no body in HTTP. A stray body on a kept-alive connection would
        // be read as the start of the next response.
        const bool noBody = reply.status == 204 || reply.status == 304;
        if (!noBody) {
            head += "Content-Type: " + reply.contentType + "\r\n";
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        }
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        head += "\r\n";
        guard->write(head);
        if (!noBody)
            guard->write(reply.body);
        // disconnectFromHost lets the socket send its buffered bytes before it closes, so the body
        // is not cut off.
        if (closeAfter)
            guard->disconnectFromHost();
    };
    _handler(copy, std::move(respond));
    return true;
}

// handleRequest returns true on its single path, so there is nothing left to answer here.
void PosimHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}
