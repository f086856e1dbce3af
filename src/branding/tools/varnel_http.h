#pragma once
// One GET with a fresh client: no interceptors of the application. TLS is
// verified as always; the whole request ends after the time-out, however
// slowly the answer trickles in.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

struct VarnelHttpResponse {
    int status = 0;
    QString reason;
    QByteArray body;
    QString networkError; // empty when the exchange completed (whatever its status)
};

QCoro::Task<VarnelHttpResponse> varnelGet(QUrl url, QList<QPair<QByteArray, QByteArray>> headers = {},
                                          int timeoutMs = 30000);
