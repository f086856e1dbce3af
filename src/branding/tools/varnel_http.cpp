#include "branding/tools/varnel_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

QCoro::Task<VarnelHttpResponse> varnelGet(QUrl url, QList<QPair<QByteArray, QByteArray>> headers, int timeoutMs)
{
    QNetworkAccessManager client;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    co_await reply.get();
    VarnelHttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.body = reply->readAll();
    if (response.status == 0 && reply->error() != QNetworkReply::NoError)
        response.networkError = reply->errorString();
    co_return response;
}
