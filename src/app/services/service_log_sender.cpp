/*
 * Collects log records in memory and posts them to the log store in one push at a time. A
 * single-shot timer starts sendLogs, which drops records that are too old, notes the id of the
 * last one it takes, builds the JSON body on a worker and posts it. Records stay in the buffer
 * until the answer is known, and both outcomes arm the timer again. The ids, not the buffer
 * positions, tell which records a finished push covered, since addLog can append and evict while
 * the push is awaited.
 */
#include "app/services/service_log_sender.h"

#include <QPointer>
#include <QRegularExpression>

#include "app/services/service_app_context.h"
#include "app/services/service_terminals.h"
#include "support/async/on_worker.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/utils/date_time_text.h"

ServiceLogSender::ServiceLogSender(LogSenderSettings settings, QObject *parent)
    : QObject(parent), _settings(std::move(settings))
{
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire early
    connect(&_timer, &QTimer::timeout, this, [this] { runDetached(sendLogs(), QStringLiteral("ServiceLogSender.sendLogs")); });
    // Without a store address there is no client; sendLogs makes the same check before it uses the
    // pointer.
    if (isEnabled())
        _client = std::make_unique<HttpClient>(_settings.baseUrl, _settings.timeouts);
}

ServiceLogSender::~ServiceLogSender() = default;

void ServiceLogSender::init()
{
    if (!isEnabled()) {
        logI(QStringLiteral("Адрес хранилища логов не задан, логи не отправляются"));
        return;
    }
    // A push in flight arms the timer itself when it ends.
    if (!_sending)
        updateTimer();
}

void ServiceLogSender::updateTimer()
{
    // Starting afresh gives the full interval from now, whatever was left of the previous one.
    _timer.stop();
    _timer.start(_settings.interval);
}

qint64 ServiceLogSender::epochMicros(const LogRecord &record)
{
    // Milliseconds become microseconds and the finer part is added: 1700000000123 ms with
    // microsecond 456 gives 1700000000123456.
    return record.time.toMSecsSinceEpoch() * 1000 + record.microsecond;
}

void ServiceLogSender::addLog(const LogRecord &record)
{
    if (!isEnabled())
        return;
    // The check comes before the append, so a full buffer settles at 1001 records: at 1000 nothing
    // is dropped, at 1001 one goes and one comes.
    while (int(_buffer.size()) > maxBuffered)
        _buffer.pop_front();
    _buffer.push_back(Buffered{_nextId++, record, epochMicros(record)});
}

std::vector<LogRecord> ServiceLogSender::buffer() const
{
    std::vector<LogRecord> out;
    out.reserve(_buffer.size());
    for (const Buffered &b : _buffer)
        out.push_back(b.record);
    return out;
}

LogStoreLabels ServiceLogSender::currentLabels()
{
    // Either service may be unregistered and the order may be absent; their labels then stay
    // empty, and buildBody leaves out the empty ones except the display's id.
    LogStoreLabels labels;
    auto &r = registry();
    if (r.isRegistered<ServiceTerminals>())
        labels.dalviId = service<ServiceTerminals>().terminalId();
    if (r.isRegistered<ServiceAppContext>()) {
        if (const auto &context = service<ServiceAppContext>().payload()) {
            labels.terminalId = context->terminalId.value_or(QString());
            if (context->order) {
                labels.orderNum = context->order->number.value_or(QString());
                labels.orderId = context->order->id;
            }
        }
    }
    return labels;
}

HttpHeaders ServiceLogSender::headers() const
{
    return {
        {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
        {QStringLiteral("X-Scope-OrgID"), tenant},
        {QStringLiteral("Authorization"), QStringLiteral("Basic ") + QString::fromLatin1(_settings.credential.toUtf8().toBase64())},
    };
}

// ---- body ----

void ServiceLogSender::appendJsonString(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    out.append(esc, 6);
                } else {
                    out += char(c);
                }
            }
            continue;
        }
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The bounds check on p
        // keeps a high half at the very end of the text from reading past it.
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A pair makes one code point; a half on its own cannot be encoded.
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            else
                c = 0xFFFD;
        }
        // The lead byte takes the top bits and each following byte six more: U+0434 becomes D0 B4.
        if (c < 0x800) {
            const char b[] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            out.append(b, 2);
        } else if (c < 0x10000) {
            const char b[] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            out.append(b, 3);
        } else {
            const char b[] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                              char(0x80 | (c & 0x3F))};
            out.append(b, 4);
        }
    }
    out += '"';
}

QByteArray ServiceLogSender::buildBody(const std::vector<LogPushEntry> &entries, const LogStoreLabels &labels)
{
    // Only a reservation: sizes are counted in UTF-16 units, so text that needs more bytes makes
    // the array grow.
    qsizetype estimate = 256;
    for (const LogPushEntry &e : entries)
        estimate += e.message.size() + 32;
    QByteArray out;
    out.reserve(estimate + estimate / 8);
    out += "{\"streams\":[{\"stream\":{";
    bool first = true;
    auto label = [&](const char *name, const QString &value, bool always) {
        if (value.isEmpty() && !always)
            return;
        if (!first)
            out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
        appendJsonString(out, value);
    };
    label("dalvi_id", labels.dalviId, true);
    label("context_terminalID", labels.terminalId, false);
    label("context_orderNum", labels.orderNum, false);
    label("context_orderId", labels.orderId, false);
    out += "},\"values\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            out += ',';
        out += "[\"";
        // The store takes nanoseconds as a string, so three zeros are appended to the
        // microseconds: 1700000000123456 is sent as "1700000000123456000".
        out += QByteArray::number(entries[i].epochMicros);
        out += "000\",";
        appendJsonString(out, entries[i].message);
        out += ']';
    }
    out += "]}]}";
    return out;
}

namespace {
// Builds the body off the main loop so a full buffer of long messages never
// holds up a frame; the messages are shared, not copied. A future, not a
// thread's finished signal: a thread quick enough to finish before the await
// connected to it would leave the push waiting for ever. Outside the
// coroutine: GCC 12 destroys a lambda temporary of a co_await expression twice.
QFuture<QByteArray> buildBodyAside(std::vector<LogPushEntry> entries, LogStoreLabels labels)
{
    return onWorker([entries = std::move(entries), labels = std::move(labels)] { return ServiceLogSender::buildBody(entries, labels); });
}
} // namespace

// ---- push ----

void ServiceLogSender::removeStaleLogs()
{
    // The age limit is worked out in milliseconds and scaled to microseconds, the unit the
    // buffered times are kept in.
    const qint64 oldest = (_now().toMSecsSinceEpoch() - maxAgeSeconds * 1000) * 1000;
    const auto before = _buffer.size();
    // Looks at the whole buffer, not just its front: records are in order of arrival, and their
    // times need not rise if the clock was moved.
    std::erase_if(_buffer, [oldest](const Buffered &b) { return b.epochMicros < oldest; });
    if (const auto removed = before - _buffer.size())
        logI(QStringLiteral("Удалено старых логов: %1").arg(removed));
}

QCoro::Task<> ServiceLogSender::sendLogs()
{
    if (_sending || !isEnabled())
        co_return;
    // Set before the first await, so a second call returns at once and init leaves the timer alone
    // until this push ends.
    _sending = true;
    _timer.stop();
    removeStaleLogs();

    std::vector<LogPushEntry> entries;
    entries.reserve(_buffer.size());
    // Ids start at 1, so 0 stands for nothing sent, and the success handler then removes nothing.
    // An empty buffer is still pushed, with an empty list of values.
    quint64 lastSentId = 0;
    for (const Buffered &b : _buffer) {
        entries.push_back(LogPushEntry{b.epochMicros, b.record.message});
        lastSentId = b.id;
    }
    // Read once on the calling thread before the worker starts, so every entry of the push carries
    // the labels of this moment, not those of when it was logged.
    const LogStoreLabels labels = _labels ? _labels() : LogStoreLabels{};

    // The service may be destroyed during an await; self is checked after each one before any
    // member is touched.
    QPointer<ServiceLogSender> self(this);
    std::optional<QString> failure;
    try {
        const QByteArray body = co_await buildBodyAside(std::move(entries), labels);
        if (!self)
            co_return;
        RequestOptions options = _client->options(QStringLiteral("POST"), pushPath, Json());
        // Several megabytes at most: shared with the request, never copied on the main loop.
        options.rawBody = body;
        options.headers = headers();
        // A redirect is an answer like any other: the push and its credential go nowhere else.
        options.extra.insert(QStringLiteral("no_redirect"), true);
        const HttpResponse response = co_await _client->fetch(std::move(options));
        if (!self)
            co_return;
        // Any 2xx status is a success; other answers that come back without an exception become a
        // failure text here.
        if (!QString::number(response.statusCode).startsWith(QLatin1Char('2')))
            failure = QStringLiteral("Ошибка отправки логов код(%1) [%2]").arg(response.statusCode).arg(QString::fromUtf8(response.body));
    } catch (const HttpClientError &e) {
        if (const auto &response = e.response())
            failure = QStringLiteral("Ошибка отправки логов код(%1) [%2]").arg(response->statusCode).arg(QString::fromUtf8(response->body));
        else
            failure = e.toString();
    } catch (const std::exception &e) {
        // Failures are only noted inside the handlers, so success and failure share the ending
        // below, which clears the flag and arms the timer.
        failure = QString::fromUtf8(e.what());
    }
    // An exception can also arrive after the service is gone, and that path has not checked self
    // yet.
    if (!self)
        co_return;
    _sending = false;
    if (failure)
        onErrorLogSend(*failure);
    else
        onSuccessLogSend(lastSentId);
    emit sendFinished(!failure);
}

// Ids rise from front to back: with 5 to 9 buffered and 7 the last sent, 8 and 9 stay for the next
// push.
void ServiceLogSender::onSuccessLogSend(quint64 lastSentId)
{
    // Only appends happened meanwhile, so the sent records still here are exactly those up to the last sent id.
    while (!_buffer.empty() && _buffer.front().id <= lastSentId)
        _buffer.pop_front();
    updateTimer();
}

void ServiceLogSender::onErrorLogSend(const QString &text)
{
    logE(QStringLiteral("Ошибка при отправке логов в loki [") + text + QLatin1Char(']'));
    // The text holds both the status code and the store's answer, and both marks must be in it.
    // Without removing the refused records the next push would carry them again; any other failure
    // leaves the buffer as it is.
    if (text.contains(QLatin1String("400")) && text.contains(QLatin1String("too far behind"))) {
        logI(QStringLiteral("Удаляем старые логи из-за ошибки таймстемпов"));
        _removeLogsOlderThanAcceptableTime(_parseOldestAcceptableTimestamp(text));
    }
    updateTimer();
}

// Returns nothing when the phrase is missing or its time cannot be read, and then no record is
// removed.
std::optional<QDateTime> ServiceLogSender::_parseOldestAcceptableTimestamp(const QString &text)
{
    // Fraction and offset are part of the time: cut off, "13:00:00+03:00" would be read as local time.
    static const QRegularExpression re(QStringLiteral("oldest acceptable timestamp is: ([0-9TZ:.+-]+)"));
    const auto match = re.match(text);
    if (!match.hasMatch()) {
        logE(QStringLiteral("Ошибка парсинга времени из ошибки Loki: в ответе нет 'oldest acceptable timestamp is'"));
        return std::nullopt;
    }
    const QString found = match.captured(1);
    const auto parsed = parseIsoDateTime(found);
    std::optional<QDateTime> limit = parsed ? std::optional<QDateTime>(parsed->dateTime()) : std::nullopt;
    if (!limit || !limit->isValid()) {
        logE(QStringLiteral("Ошибка парсинга времени из ошибки Loki: FormatException: Invalid date format [%1]").arg(found));
        return std::nullopt;
    }
    return limit;
}

void ServiceLogSender::_removeLogsOlderThanAcceptableTime(const std::optional<QDateTime> &limit)
{
    if (!limit)
        return;
    // A record exactly at the limit stays; only strictly older ones go.
    const qint64 oldest = limit->toMSecsSinceEpoch() * 1000;
    const auto before = _buffer.size();
    std::erase_if(_buffer, [oldest](const Buffered &b) { return b.epochMicros < oldest; });
    logI(QStringLiteral("Удалено %1 логов старше %2").arg(before - _buffer.size()).arg(dateTimeText(*limit)));
}
