#pragma once
// An in-process fake of the three backend services on one 127.0.0.1 port:
// the token endpoint (password grant), payloads by code, terminal connect and
// tasks. Protected endpoints accept only the newest token the fake issued;
// tests script refusals, failures, malformed answers and slow answers.
#include <QHash>
#include <QString>
#include <optional>
#include <nlohmann/json.hpp>

#include "support/fake_http_server.h"

class FakeBackend : public FakeHttpServer {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    enum class TokenAnswer {
        token,           // a fresh token
        invalidGrant401, // {"error":"invalid_grant",...} with 401
        invalidGrant400, // the same with 400
        notFound404,
        missingScope,    // a token answer without "scope"
        malformedJson,
        serverError,
    };

    static inline const QString tokenPath = QStringLiteral("/realms/master/protocol/openid-connect/token");
    static inline const QString payloadPath = QStringLiteral("/api/v1/payload/");
    static inline const QString terminalsPath = QStringLiteral("/api/v1/terminals/");

    explicit FakeBackend(QString password = QStringLiteral("fake-grant-password"), QObject *parent = nullptr);

    // ---- token ----
    QString password;
    TokenAnswer tokenAnswer = TokenAnswer::token;
    int tokenDelayMs = 0;
    int tokensIssued = 0;
    QString currentToken() const { return _validToken; }
    // The tokens issued so far stop being accepted (as when they expire).
    void expireTokens() { _validToken.clear(); }
    // Every protected endpoint answers 401, whatever the token.
    bool alwaysUnauthorized = false;

    // ---- payloads ----
    QHash<QString, Json> payloads; // code -> answer (RootPayload)

    // ---- connect and tasks ----
    Json connectAnswer;
    Json taskAnswer;

    // The next `times` requests whose path contains pathPart get this answer
    // (checked before anything else, after the token check when protected).
    void scriptNext(const QString &pathPart, FakeAnswer answer, int times = 1);

    int tokenRequests() const { return countPath(tokenPath); }
    QList<RecordedRequest> requestsTo(const QString &pathPart) const;

    // Sample answers.
    static Json samplePayload(const QString &terminalId = QStringLiteral("pos-terminal-1"),
                              const QString &componentName = QStringLiteral("pos-plugin"));
    static Json sampleConnectAnswer(const QString &brokerPassword = QStringLiteral("fake-broker-password"),
                                    const QString &settingsPin = QStringLiteral("7391"), int sessionTimeoutMinutes = 240);
    static Json sampleTaskAnswer(int status, const Json &result);
    static Json sampleContext(const QString &terminalId = QStringLiteral("pos-terminal-1"));
    Json tokenAnswerFor(const QString &token) const;

private:
    FakeAnswer answer(const RecordedRequest &r);
    FakeAnswer tokenEndpoint(const RecordedRequest &r);
    // The first scripted answer whose path part the path holds, used up once.
    std::optional<FakeAnswer> takeScripted(const QString &path);

    QString _validToken;
    struct Script {
        QString pathPart;
        FakeAnswer answer;
        int times;
    };
    QList<Script> _scripts;
};
