#include "branding/tools/varnel_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include "support/async/later_owner.h"

QCoro::Task<VarnelHttpResponse> varnelGet(QUrl url, QList<QPair<QByteArray, QByteArray>> headers, int timeoutMs)
{
    // The reply is the manager's child: both outlive the finished signal.
    LaterOwner<QNetworkAccessManager> client(new QNetworkAccessManager);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    LaterOwner<QNetworkReply> reply(client->get(request));
    // The transfer time-out only notices silence: a server that trickles a byte
    // now and then would hold start-up for ever. This limits the whole request.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    limit.start(timeoutMs);
    co_await reply.get();
    limit.stop();
    VarnelHttpResponse response;
    if (timedOut) {
        response.networkError = QStringLiteral("no complete answer within %1 ms").arg(timeoutMs);
        co_return response;
    }
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.body = reply->readAll();
    if (response.status == 0 && reply->error() != QNetworkReply::NoError)
        response.networkError = reply->errorString();
    co_return response;
}
