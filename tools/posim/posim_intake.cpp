// Intake of what the display ships: log pushes and error reports, each kept in the output folder.
#include "posim_backend.h"

#include <QDir>

#include "posim_common.h"

using namespace posim;

// Checks the credential, then the tenant header, then the shape of the body, and appends one line
// per entry to the log file. Both refusals count as log_refused; malformed bodies get a 400 and
// leave the counters alone.
void PosimBackend::onLogPush(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    // The expected header is built from the plain "user:password" setting, so the comparison is on
    // the encoded form. An empty setting skips this check, but the tenant header below is still
    // required.
    if (!_settings.logStoreCredential.isEmpty()
        && r.header("authorization") != "Basic " + _settings.logStoreCredential.toUtf8().toBase64()) {
        ++_counters[QStringLiteral("log_refused")];
        return respond(PosimReply::bytes(401, "text/plain; charset=utf-8", "invalid credentials\n"));
    }
    if (r.header("x-scope-orgid").isEmpty()) {
        ++_counters[QStringLiteral("log_refused")];
        return respond(PosimReply::bytes(401, "text/plain; charset=utf-8", "no org id\n"));
    }
    const std::optional<Json> body = parseObject(r.body);
    // contains has to come before the index: operator[] on a const Json is undefined for a missing
    // key.
    if (!body || !body->contains("streams") || !(*body)["streams"].is_array())
        return respond(PosimReply::bytes(400, "text/plain; charset=utf-8", "error parsing push request: no streams\n"));
    int entries = 0;
    const QByteArray tenant = r.header("x-scope-orgid");
    for (const Json &stream : (*body)["streams"]) {
        // A missing key falls back to null, which is neither object nor array, so absent and
        // wrongly typed fields fail the same test.
        if (!stream.is_object() || !stream.value("stream", Json()).is_object() || !stream.value("values", Json()).is_array())
            return respond(PosimReply::bytes(400, "text/plain; charset=utf-8", "error parsing push request: bad stream\n"));
        const QByteArray labels = QByteArray::fromStdString(stream["stream"].dump());
        for (const Json &v : stream["values"]) {
            if (!v.is_array() || v.size() < 2 || !v[0].is_string() || !v[1].is_string())
                return respond(PosimReply::bytes(400, "text/plain; charset=utf-8", "error parsing push request: bad entry\n"));
            // Line breaks in the text become a backslash and an n, so one entry stays one line.
            // ["17", "a<newline>b"] from tenant t1 with labels {"app":"x"} is stored as 17 t1
            // {"app":"x"} a\nb.
            appendLine(_logsFile, QByteArray::fromStdString(v[0].get<std::string>()) + ' ' + tenant + ' ' + labels + ' '
                                      + QByteArray::fromStdString(v[1].get<std::string>()).replace('\n', "\\n"));
            ++entries;
        }
    }
    // An empty "streams" array also gets here and counts as one push with 0 entries.
    ++_counters[QStringLiteral("log_pushes")];
    _counters[QStringLiteral("log_entries")] += entries;
    respond(PosimReply::bytes(204, "text/plain", {}));
}

// Accepts a report either as an envelope or as a single JSON event, stores the raw body in a file
// of its own and adds a one-line summary to the reports list. The form is chosen by the third path
// part, so the caller must route only paths with at least three parts here.
void PosimBackend::onErrorReport(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    if (!_settings.sentryKey.isEmpty()) {
        QString key = r.query.queryItemValue(QStringLiteral("sentry_key"));
        // The header takes precedence over the query parameter. Searching inside the part copes
        // with a leading scheme word: in "Sentry sentry_key=abc" the match is at 7, and skipping
        // its 11 characters leaves "abc".
        for (const QByteArray &part : r.header("x-sentry-auth").split(',')) {
            const QByteArray p = part.trimmed();
            const int at = p.indexOf("sentry_key=");
            if (at >= 0)
                key = QString::fromLatin1(p.mid(at + 11));
        }
        if (key != _settings.sentryKey)
            return respond(detail(401, QStringLiteral("invalid api key")));
    }
    // Envelope: a header line, then item headers each followed by a payload.
    const bool envelope = r.segments[2] == QLatin1String("envelope");
    QString eventId;
    QStringList summary;
    const QList<QByteArray> lines = r.body.split('\n');
    if (envelope && !lines.isEmpty()) {
        if (const auto header = parseObject(lines[0]))
            eventId = qstr(*header, "event_id");
        // Steps over pairs of item header and payload; i + 1 must exist because the payload is
        // read from it. Three lines give one pair at i = 1, and a trailing newline adds an empty
        // fourth line that starts no further pair.
        for (int i = 1; i + 1 < lines.size(); i += 2) {
            const auto item = parseObject(lines[i]);
            if (!item)
                break;
            const QString type = qstr(*item, "type");
            if (type == QLatin1String("event")) {
                if (const auto event = parseObject(lines[i + 1])) {
                    if (eventId.isEmpty())
                        eventId = qstr(*event, "event_id");
                    const Json values = event->value("exception", Json::object()).value("values", Json::array());
                    for (const Json &v : values)
                        summary << qstr(v, "type") + QStringLiteral(": ") + qstr(v, "value");
                    // Without exceptions the message stands in: the "formatted" text if the
                    // message is an object, with the plain string as the fallback.
                    if (summary.isEmpty())
                        summary << qstr(event->value("message", Json::object()), "formatted", qstr(*event, "message"));
                }
            } else {
                summary << QStringLiteral("[%1]").arg(type);
            }
        }
    } else if (const auto event = parseObject(r.body)) {
        eventId = qstr(*event, "event_id");
        summary << qstr(*event, "message");
    }
    // The id names the file and is returned to the client, so a report without one gets a random
    // id.
    if (eventId.isEmpty())
        eventId = randomHex(16);
    ++_reportCount;
    QFile raw(QDir(_reportsDir).filePath(QStringLiteral("%1-%2.%3").arg(_reportCount, 4, 10, QLatin1Char('0')).arg(eventId,
                                                                                                                   envelope ? QStringLiteral("envelope") : QStringLiteral("json"))));
    // If the file cannot be opened, the report is still listed, counted and answered; just the raw
    // copy is absent.
    if (raw.open(QIODevice::WriteOnly))
        raw.write(r.body);
    appendLine(_reportsFile, (nowIso() + QLatin1Char(' ') + eventId + QLatin1Char(' ') + summary.join(QStringLiteral(" | "))).toUtf8());
    ++_counters[QStringLiteral("error_reports")];
    respond(PosimReply::json(200, Json{{"id", str(eventId)}}));
}
