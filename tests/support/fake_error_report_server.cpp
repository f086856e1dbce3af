/*
 * Checks and records envelopes sent to the project's envelope path, then replies from a queue. The
 * findings go into the envelope's problem text and do not affect the reply: a badly framed
 * envelope still gets the next scripted answer or 200, so a test has to look at problem itself. A
 * request with another path or method gets 404, adds no envelope and uses up no scripted answer.
 */
#include "support/fake_error_report_server.h"

#include <QRandomGenerator>

namespace {
QString randomHex32()
{
    QString s;
    // Each draw gives 0 to 15, which is exactly one hex digit, so the result has 32 characters.
    for (int i = 0; i < 32; ++i)
        s += QString::number(QRandomGenerator::global()->bounded(16), 16);
    return s;
}
} // namespace

FakeErrorReportServer::FakeErrorReportServer(QObject *parent)
    : FakeHttpServer(parent), _publicKey(randomHex32()), _secretKey(randomHex32())
{
    handler = [this](const RecordedRequest &r) { return receive(r); };
}

QString FakeErrorReportServer::dsn(bool withSecret) const
{
    return QStringLiteral("http://%1%2@127.0.0.1:%3/%4")
        .arg(_publicKey, withSecret ? QStringLiteral(":") + _secretKey : QString())
        .arg(port())
        .arg(projectId());
}

FakeAnswer FakeErrorReportServer::receive(const RecordedRequest &r)
{
    if (r.path != QStringLiteral("/api/%1/envelope/").arg(projectId()) || r.method != QLatin1String("POST"))
        return FakeAnswer::text(404, "unknown endpoint");
    Envelope e;
    e.raw = r.body;
    e.auth = r.header("X-Sentry-Auth");
    QStringList problems;
    if (!e.auth.startsWith("Sentry ") || !e.auth.contains("sentry_version=7") || !e.auth.contains("sentry_key=" + _publicKey.toUtf8())
        || !e.auth.contains("sentry_client="))
        problems << QStringLiteral("bad auth header");
    if (r.header("Content-Type") != "application/x-sentry-envelope")
        problems << QStringLiteral("bad content type");
    const int first = r.body.indexOf('\n');
    const int second = first < 0 ? -1 : r.body.indexOf('\n', first + 1);
    if (first < 0 || second < 0) {
        problems << QStringLiteral("no header lines");
    } else {
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // check turns into a problem.
        e.header = Json::parse(r.body.left(first).toStdString(), nullptr, false);
        e.itemHeader = Json::parse(r.body.mid(first + 1, second - first - 1).toStdString(), nullptr, false);
        if (e.header.is_discarded() || e.itemHeader.is_discarded() || !e.itemHeader.contains("length")) {
            problems << QStringLiteral("bad headers");
        } else {
            const qsizetype length = e.itemHeader["length"].get<qsizetype>();
            const QByteArray payload = r.body.mid(second + 1, length);
            // If the item header's line break is at index 50 and length is 10, the payload fills
            // 51 to 60, and index 61 must be a line break or the end of the body. mid() returns
            // fewer bytes when the body is too short, which the size comparison catches.
            if (payload.size() != length || (r.body.size() > second + 1 + length && r.body.at(second + 1 + length) != '\n'))
                problems << QStringLiteral("length does not match the payload");
            // Parsed even after a length mismatch, so one envelope can report both problems.
            e.event = Json::parse(payload.toStdString(), nullptr, false);
            if (e.event.is_discarded())
                problems << QStringLiteral("payload is not JSON");
        }
    }
    e.problem = problems.join(QStringLiteral("; "));
    envelopes << e;
    if (!nextAnswers.isEmpty())
        return nextAnswers.takeFirst();
    return FakeAnswer::json(200, R"({"id":"ok"})");
}
