// Authentication and pairing: the token endpoint, bearer checks, pairing codes and the payload they lead to.
#include "posim_backend.h"

#include "posim_common.h"

using namespace posim;

namespace {
// Form fields of an x-www-form-urlencoded body ('+' is a blank there).
QUrlQuery formOf(const QByteArray &body)
{
    // QUrlQuery leaves '+' alone, so blanks are rewritten before parsing. A real plus arrives as
    // %2B, which this replace does not touch: "a+b%2Bc" becomes "a%20b%2Bc" and field() then reads
    // "a b+c".
    QByteArray b = body;
    b.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(b));
}

// Full decoding matters because the callers compare the result with plain settings text. A missing
// field reads as an empty string, the same as one sent empty.
QString field(const QUrlQuery &form, const char *name) { return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); }
} // namespace

// Runs at start, whenever the current code times out, and on the "code" control call. The
// configured code is used only while _code is still empty, so it serves for the first period and
// every later code is random.
void PosimBackend::issueCode()
{
    // On the second call _code is already set, so the else branch is taken even when a fixed code
    // is configured.
    if (_code.isEmpty() && !_settings.code.isEmpty())
        _code = _settings.code;
    else
        _code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // The expiry is what onPayload() checks, the timer is what brings the next code; both come
    // from the same lifetime. Starting a running timer restarts it, so a code issued early still
    // gets its full time.
    _codeExpiry = QDateTime::currentDateTimeUtc().addSecs(_settings.codeTtlSec);
    _codeTimer.start(_settings.codeTtlSec * 1000);
    say(QStringLiteral("pairing code %1 (valid %2 s)").arg(_code).arg(_settings.codeTtlSec));
    // The ready file carries the code and must be rewritten with each new one. While _port is 0
    // there is no address to put in it.
    if (_port)
        writeReadyFile();
}

// Built afresh from _pairing on each call, so the payload answer, the ready file and state()
// agree. Names and ids absent from the scenario get the defaults given here.
PosimBackend::Json PosimBackend::payloadJson() const
{
    const Json restaurant = _pairing.value("restaurant", Json::object());
    return Json{
        {"connection", {{"terminal_id", str(_posTerminalId)}, {"component_name", str(_componentName)}}},
        {"terminal_info",
         {{"terminal", {{"id", str(_posTerminalId)}, {"name", str(qstr(_pairing, "terminal_name", QStringLiteral("Касса №1")))}}},
          {"terminal_group",
           {{"id", str(qstr(_pairing, "group_id", QStringLiteral("5b1e8f0c-2a47-4c51-9d8e-3f6a2b7c9d10")))},
            {"name", str(qstr(_pairing, "group_name", QStringLiteral("Основной зал")))}}},
          {"restaurant",
           {{"name", str(qstr(restaurant, "name", QStringLiteral("Ресторан")))},
            {"company_name", str(qstr(restaurant, "company_name", QStringLiteral("ООО «Ресторан»")))},
            {"address", str(qstr(restaurant, "address", QStringLiteral("г. Москва")))}}}}},
    };
}

// The order of the checks decides which error a client sees: method, realm, simulated failure,
// grant type, client, then user. Indexing segments[1] relies on endpointOf() having matched
// exactly five segments.
void PosimBackend::onToken(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    if (r.segments[1] != _settings.oauthRealm)
        return respond(PosimReply::json(404, Json{{"error", "Realm does not exist"}}));
    // A simulated failure is spent before the form is read, so a request with a wrong password
    // uses one up too. With a count of 2 the next two POSTs to the right realm fail and the third
    // is judged normally.
    if (_faults.failTokenCount > 0) {
        --_faults.failTokenCount;
        ++_counters[QStringLiteral("token_failed")];
        const int status = _faults.failTokenStatus;
        return respond(PosimReply::json(status, Json{{"error", status == 401 ? "invalid_grant" : "server_error"},
                                                     {"error_description", "Simulated failure"}}));
    }
    const QUrlQuery form = formOf(r.body);
    if (field(form, "grant_type") != QLatin1String("password"))
        return respond(PosimReply::json(400, Json{{"error", "unsupported_grant_type"}, {"error_description", "Unsupported grant_type"}}));
    if (field(form, "client_id") != _settings.oauthClientId)
        return respond(PosimReply::json(401, Json{{"error", "invalid_client"}, {"error_description", "Invalid client or Invalid client credentials"}}));
    if (field(form, "username") != _settings.oauthUser || field(form, "password") != _settings.oauthPassword) {
        ++_counters[QStringLiteral("token_refused")];
        return respond(PosimReply::json(401, Json{{"error", "invalid_grant"}, {"error_description", "Invalid user credentials"}}));
    }
    // 32 random bytes give 64 hex digits for each token.
    const QString access = randomHex(32), refresh = randomHex(32);
    // Only the access token is stored, so authorize() does not accept the refresh token, and the
    // grant check above admits nothing but "password".
    _tokens.insert(access, QDateTime::currentDateTimeUtc().addSecs(_settings.tokenTtlSec));
    // Kept for the "secrets" control call; without test hooks the list stays empty.
    if (_settings.testHooks)
        _issuedSecrets << access << refresh;
    ++_counters[QStringLiteral("token_issued")];
    respond(PosimReply::json(200, Json{
                                      {"access_token", str(access)},
                                      {"expires_in", _settings.tokenTtlSec},
                                      {"refresh_expires_in", 1800},
                                      {"refresh_token", str(refresh)},
                                      {"token_type", "Bearer"},
                                      {"not-before-policy", 0},
                                      {"session_state", str(uuid())},
                                      {"scope", "profile email"},
                                  }));
}

// On true nothing has been sent and the caller must answer; on false the 401 has already gone out
// and the caller must return without responding again.
bool PosimBackend::authorize(const QString &endpoint, const PosimRequest &r, const PosimRespond &respond)
{
    auto refuse = [&](const char *why) {
        ++_counters[QStringLiteral("token_rejected")];
        PosimReply reply = PosimReply::json(401, Json{{"detail", why}, {"code", "not_authenticated"}});
        reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer error=\"invalid_token\"")));
        respond(reply);
        return false;
    };
    // The simulated refusal comes before the header is looked at, so it hits good tokens as well.
    // The token itself stays stored and works again once the count reaches 0.
    if (_faults.rejectCount > 0 && (_faults.rejectEndpoint == QLatin1String("any") || _faults.rejectEndpoint == endpoint)) {
        --_faults.rejectCount;
        return refuse("Token is not active");
    }
    const QByteArray header = r.header("authorization");
    if (!header.startsWith("Bearer "))
        return refuse("Not authenticated");
    // Seven is the length of "Bearer " with its blank, so what remains is the token alone.
    const QString token = QString::fromLatin1(header.mid(7)).trimmed();
    const auto it = _tokens.constFind(token);
    if (it == _tokens.cend())
        return refuse("Token is not active");
    // An expired token is removed when it is presented, so the first try answers "Token expired"
    // and a second one "Token is not active".
    if (it.value() < QDateTime::currentDateTimeUtc()) {
        _tokens.remove(token);
        return refuse("Token expired");
    }
    return true;
}

void PosimBackend::onPayload(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "GET")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    if (!authorize(QStringLiteral("payload"), r, respond))
        return;
    const QString code = r.segments[3];
    // secsTo() counts whole seconds, so during the last fraction of a second left is 0 and the
    // code is already refused. A served answer therefore has seconds_left of at least 1.
    const qint64 left = QDateTime::currentDateTimeUtc().secsTo(_codeExpiry);
    // A wrong code and an expired one get the same answer. Serving the payload does not use the
    // code up; it can be fetched again until it expires or is replaced.
    if (code != _code || left <= 0) {
        ++_counters[QStringLiteral("payload_not_found")];
        return respond(detail(404, QStringLiteral("Код не найден или истёк")));
    }
    ++_counters[QStringLiteral("payload_served")];
    respond(PosimReply::json(200, Json{{"seconds_left", left}, {"payload", payloadJson()}}));
}
