/*
 * Answers each request in a fixed order of checks. The token path comes first; any other path must
 * carry the token held in _validToken, and only then come scripted answers, payloads, connect and
 * tasks, with 404 as the last resort. The token endpoint writes _validToken and the bearer check
 * reads it, so a client has to get a token here before anything else answers it.
 */
#include "support/fake_backend.h"

#include <QUrlQuery>

// The sample answers are only defaults. They are turned into text when a request arrives, so a
// test may change connectAnswer or taskAnswer at any time before that.
FakeBackend::FakeBackend(QString password_, QObject *parent) : FakeHttpServer(parent), password(std::move(password_))
{
    connectAnswer = sampleConnectAnswer();
    taskAnswer = sampleTaskAnswer(3, sampleContext());
    handler = [this](const RecordedRequest &r) { return answer(r); };
}

// Scripts are kept in the order they were added, and the earliest match wins when two path parts
// fit the same request. A times of 0 still gives one answer, because the count is lowered only
// after a match.
void FakeBackend::scriptNext(const QString &pathPart, FakeAnswer a, int times) { _scripts.push_back({pathPart, std::move(a), times}); }

// Includes requests that were refused, since the base class records a request before the handler
// sees it.
QList<RecordedRequest> FakeBackend::requestsTo(const QString &pathPart) const
{
    QList<RecordedRequest> out;
    for (const auto &r : requests) {
        if (r.path.contains(pathPart))
            out << r;
    }
    return out;
}

FakeBackend::Json FakeBackend::samplePayload(const QString &terminalId, const QString &componentName)
{
    // nlohmann reads a braced list of pairs that each start with a string as an object, so the
    // nesting of the braces is the nesting of the JSON.
    return Json{{"seconds_left", 120},
                {"payload",
                 {{"connection", {{"terminal_id", terminalId.toStdString()}, {"component_name", componentName.toStdString()}}},
                  {"terminal_info",
                   {{"terminal", {{"id", "term-1"}, {"name", "Касса 1"}}},
                    {"terminal_group", {{"id", "group-7"}, {"name", "Зал"}}},
                    {"restaurant", {{"name", "Ромашка"}, {"company_name", "ООО Ромашка"}, {"address", "Москва, Тверская 1"}}}}}}}};
}

FakeBackend::Json FakeBackend::sampleConnectAnswer(const QString &brokerPassword, const QString &settingsPin, int sessionTimeoutMinutes)
{
    return Json{{"id", "registration-1"},
                {"number", 12},
                {"rabbit_mq_config",
                 {{"user", "display"}, {"password", brokerPassword.toStdString()}, {"vhost", "/pos"}, {"host", "127.0.0.1"}, {"port", "5672"}}},
                {"config", {{"data", {{"session_timeout_minutes", sessionTimeoutMinutes}, {"settings_pin", settingsPin.toStdString()}}}}},
                {"attributes", Json::array()},
                {"tasks", Json::array()}};
}

FakeBackend::Json FakeBackend::sampleTaskAnswer(int status, const Json &result)
{
    Json j{{"id", "task-1"}, {"terminal_id", "pos-terminal-1"}, {"component_key", "pos-plugin"}, {"relative_expiration", 60},
           {"method", "dalvi_subscribe"}, {"payload", nullptr}, {"status", status}};
    // A discarded value leaves the "result" key out altogether, whereas a null value is written as
    // "result": null. The dates are added afterwards because ordered_json keeps insertion order.
    if (!result.is_discarded())
        j["result"] = result;
    j["updated_at"] = "2024-05-01T10:00:01Z";
    j["created_at"] = "2024-05-01T10:00:00Z";
    return j;
}

FakeBackend::Json FakeBackend::sampleContext(const QString &terminalId)
{
    return Json{{"terminalId", terminalId.toStdString()}, {"currentIikoScreen", "OrderScreen"}, {"orderOpened", true}};
}

FakeBackend::Json FakeBackend::tokenAnswerFor(const QString &token) const
{
    return Json{{"access_token", token.toStdString()}, {"expires_in", 300}, {"refresh_expires_in", 1800},
                {"refresh_token", ("refresh-" + token).toStdString()}, {"token_type", "Bearer"}, {"not-before-policy", 0},
                {"session_state", "state-1"}, {"scope", "profile email"}};
}

FakeAnswer FakeBackend::tokenEndpoint(const RecordedRequest &r)
{
    static const QByteArray refusal = R"({"error":"invalid_grant","error_description":"Invalid user credentials"})";
    const QUrlQuery form(QString::fromUtf8(r.body));
    FakeAnswer a;
    // Set before the checks below, so refusals are delayed as well as tokens.
    a.delayMs = tokenDelayMs;
    // Comes before the switch: a wrong grant type or password gets 401 whatever tokenAnswer says.
    // The password is fully decoded so that percent escapes in the form compare equal to the plain
    // text.
    if (form.queryItemValue(QStringLiteral("grant_type")) != QLatin1String("password")
        || form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded) != password) {
        a.status = 401;
        a.body = refusal;
        return a;
    }
    switch (tokenAnswer) {
    case TokenAnswer::invalidGrant401: a.status = 401; a.body = refusal; return a;
    case TokenAnswer::invalidGrant400: a.status = 400; a.body = refusal; return a;
    case TokenAnswer::notFound404: a.status = 404; a.body = R"({"error":"Realm does not exist"})"; return a;
    // The status stays 200, so the client can notice this failure only by parsing the body.
    case TokenAnswer::malformedJson: a.body = R"({"access_token": "x", )"; return a;
    case TokenAnswer::serverError: a.status = 500; a.body = R"({"detail":"token service down"})"; return a;
    // Both cases go on to issue a real token; missingScope only drops one key from the answer.
    case TokenAnswer::missingScope:
    case TokenAnswer::token: break;
    }
    // Overwriting the old value is what makes earlier tokens stop working. The first token is
    // fake-access-1 and the second fake-access-2; refused requests do not advance the counter.
    _validToken = QStringLiteral("fake-access-%1").arg(++tokensIssued);
    Json body = tokenAnswerFor(_validToken);
    if (tokenAnswer == TokenAnswer::missingScope)
        body.erase("scope");
    a.body = QByteArray::fromStdString(body.dump());
    return a;
}

std::optional<FakeAnswer> FakeBackend::takeScripted(const QString &path)
{
    for (int i = 0; i < _scripts.size(); ++i) {
        if (path.contains(_scripts[i].pathPart)) {
            // Copied out first, because removeAt below destroys the entry. With times 2, the first
            // match leaves 1 and the second leaves 0, which removes the script.
            FakeAnswer a = _scripts[i].answer;
            if (--_scripts[i].times <= 0)
                _scripts.removeAt(i);
            return a;
        }
    }
    return std::nullopt;
}

FakeAnswer FakeBackend::answer(const RecordedRequest &r)
{
    if (r.path == tokenPath) {
        // A scripted token answer bypasses tokenEndpoint, so _validToken and tokensIssued stay as
        // they were, and a token named in the script is not accepted later on that account.
        if (auto scripted = takeScripted(r.path))
            return *scripted;
        return tokenEndpoint(r);
    }
    const QByteArray auth = r.header("Authorization");
    // The isEmpty test matters after expireTokens(): without it, a header holding "Bearer " and no
    // token could equal the expected text.
    if (alwaysUnauthorized || _validToken.isEmpty() || auth != "Bearer " + _validToken.toUtf8())
        return FakeAnswer::json(401, R"({"detail":"Not authenticated"})");
    // Reached only with the current token, so a request refused with 401 does not use up a script.
    if (auto scripted = takeScripted(r.path))
        return *scripted;
    if (r.path.startsWith(payloadPath) && r.method == QLatin1String("GET")) {
        // Whatever follows the prefix is the code: /api/v1/payload/ABC looks up ABC. The entry
        // stays in the hash, so the same code can be fetched again.
        const QString code = r.path.mid(payloadPath.size());
        if (!payloads.contains(code))
            return FakeAnswer::json(404, R"({"detail":"Payload not found"})");
        return FakeAnswer::json(200, QByteArray::fromStdString(payloads.value(code).dump()));
    }
    if (r.path.startsWith(terminalsPath) && r.path.endsWith(QLatin1String("/connect")) && r.method == QLatin1String("PUT"))
        return FakeAnswer::json(200, QByteArray::fromStdString(connectAnswer.dump()));
    if (r.path.startsWith(terminalsPath) && r.path.endsWith(QLatin1String("/tasks")) && r.method == QLatin1String("POST"))
        return FakeAnswer::json(200, QByteArray::fromStdString(taskAnswer.dump()));
    // A known path with the wrong method ends here too.
    return FakeAnswer::json(404, R"({"detail":"Not Found"})");
}
