#pragma once
// A fake error-report server (Sentry protocol) on 127.0.0.1: records each
// envelope, checks its framing (header line, item header with the payload's
// length in UTF-8 bytes, payload) and its X-Sentry-Auth header, and answers
// as scripted (200 by default; 429 or 413 on request).
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include "support/fake_http_server.h"

class FakeErrorReportServer : public FakeHttpServer {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Envelope {
        Json header;
        Json itemHeader;
        Json event;
        QByteArray raw;
        QByteArray auth;
        QString problem; // empty when framing and auth are right
    };

    explicit FakeErrorReportServer(QObject *parent = nullptr);

    // A DSN for this server with a random key made for this run.
    QString dsn(bool withSecret = false) const;
    QString publicKey() const { return _publicKey; }
    QString secretKey() const { return _secretKey; }
    QString projectId() const { return QStringLiteral("42"); }

    QList<Envelope> envelopes;
    // The next answers, in order; afterwards 200.
    QList<FakeAnswer> nextAnswers;

private:
    FakeAnswer receive(const RecordedRequest &r);
    QString _publicKey;
    QString _secretKey;
};
