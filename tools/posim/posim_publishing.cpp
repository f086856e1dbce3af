// Publishing: order contexts and terminal settings to every registered display's queue, bursts, and the
// publisher thread whose confirmations land in published.jsonl.
#include "posim_backend.h"

#include "posim_common.h"

using namespace posim;

// Creates the publisher without a parent, since moveToThread refuses objects that have one, and
// moves it before the thread starts. Its signals come back queued to this object's thread, so the
// pending tables are touched there and need no lock.
void PosimBackend::startPublisher()
{
    auto *publisher = new AmqpPublisher(_settings.brokerAdmin);
    publisher->moveToThread(&_amqpThread);
    connect(&_amqpThread, &QThread::finished, publisher, &QObject::deleteLater);
    // take removes the callback, so a ticket is answered once. An unknown ticket yields an empty
    // function, which the test skips.
    connect(publisher, &AmqpPublisher::queueDeclared, this, [this](quint64 ticket, bool ok, const QString &err) {
        if (auto done = _pendingDeclares.take(ticket))
            done(ok, err);
    });
    connect(publisher, &AmqpPublisher::published, this, [this](quint64 ticket, bool ok, qint64 atMs, const QString &err) {
        // The record built in post waits under its ticket until the result arrives; it is then
        // completed with the outcome and written as one JSON line, for failures too.
        PendingPublish pending = _pendingPublishes.take(ticket);
        Json &info = pending.info;
        info["ok"] = ok;
        info["confirmed_ms"] = atMs;
        if (!ok) {
            info["error"] = str(err);
            ++_publishedFailed;
            say(QStringLiteral("publish #%1 to %2 failed: %3").arg(QString::number(info.value("seq", 0)), qstr(info, "queue"), err));
        } else {
            ++_publishedOk;
        }
        appendLine(_publishedFile, QByteArray::fromStdString(info.dump()));
    });
    _publisher = publisher;
    _amqpThread.setObjectName(QStringLiteral("posim-amqp"));
    _amqpThread.start();
}

// Sends one create_task message to each registered display and returns how many were posted, not
// how many were confirmed. With two displays and _seq at 10, the messages get 11 and 12 and
// last_seq is 12.
PosimBackend::Json PosimBackend::publishContext(const Json &contextIn, std::optional<QDateTime> createdAt, const QString &source)
{
    Json context = contextIn;
    if (!context.contains("terminalId"))
        context["terminalId"] = str(_posTerminalId);
    // Stored even when no display is registered: onTasks answers a subscribe with this context.
    _context = context;
    int sent = 0;
    const QString created = createdAt ? createdAt->toString(Qt::ISODateWithMs) : QString();
    const Json order = context.value("order", Json());
    for (const Display &d : std::as_const(_displays)) {
        Json data{
            {"id", str(uuid())},
            {"terminal_id", str(d.terminalId)},
            {"component_key", str(d.component)},
            {"relative_expiration", 60},
            {"method", "dv_update_context"},
            {"payload", context},
        };
        if (createdAt)
            data["created_at"] = str(created);
        const Json message{{"method", "create_task"}, {"data", data}};
        post(d, QByteArray::fromStdString(message.dump()),
             Json{{"seq", ++_seq},
                  {"kind", "context"},
                  {"source", str(source)},
                  {"created_at", createdAt ? Json(str(created)) : Json()},
                  {"order_id", order.is_object() ? order.value("id", Json()) : Json()},
                  {"screen", context.value("currentIikoScreen", Json())}});
        ++sent;
    }
    return Json{{"displays", sent}, {"last_seq", _seq}, {"created_at", createdAt ? Json(str(created)) : Json()}};
}

// Merges by top-level key: a nested object replaces the stored one whole. With {"a":1,"b":{"x":1}}
// stored, sending {"b":{"y":2}} leaves {"a":1,"b":{"y":2}}. The displays receive just the keys in
// data.
PosimBackend::Json PosimBackend::publishConfig(const Json &data, const QString &source)
{
    // The backend keeps what it sends, so the next connect answers it too.
    for (const auto &[key, value] : data.items())
        _terminalConfig[key] = value;
    int sent = 0;
    for (const Display &d : std::as_const(_displays)) {
        const Json message{{"method", "update_config"},
                           {"data", {{"terminal_id", str(d.terminalId)}, {"key", str(d.component)}, {"data", data}}}};
        post(d, QByteArray::fromStdString(message.dump()), Json{{"seq", ++_seq}, {"kind", "update_config"}, {"source", str(source)}});
        ++sent;
    }
    return Json{{"displays", sent}, {"last_seq", _seq}};
}

// Hands one message to the publisher thread and returns at once. The queue name must be put
// together exactly as in onConnect, where the queue is declared.
void PosimBackend::post(const Display &display, const QByteArray &body, Json info)
{
    const QString queue = display.terminalId + QLatin1Char('-') + display.component;
    const quint64 ticket = _nextTicket++;
    info["queue"] = str(queue);
    info["posted_ms"] = QDateTime::currentMSecsSinceEpoch();
    // Registered before the call is queued, so the result always finds its record.
    _pendingPublishes.insert(ticket, PendingPublish{info});
    QMetaObject::invokeMethod(_publisher.data(), [p = _publisher.data(), queue, body, ticket] { p->publish(queue, body, ticket); }, Qt::QueuedConnection);
}

// Interrupts the scenario and lets the timer publish count contexts. The first goes out after one
// interval, not immediately.
void PosimBackend::startBurst(int count, int intervalMs)
{
    // Must be read before pause() below, which would make the player look paused in any case. A
    // player the user had paused stays paused after the burst.
    _resumeAfterBurst = _player && !_player->isPaused();
    if (_player)
        _player->pause();
    _burstLeft = count;
    _burstTimer.start(intervalMs);
    say(QStringLiteral("burst of %1 contexts every %2 ms").arg(count).arg(intervalMs));
}

void PosimBackend::onBurstTick()
{
    // The end is noticed one tick after the last context: a count of 3 publishes on three ticks
    // and stops on the fourth.
    if (_burstLeft <= 0) {
        _burstTimer.stop();
        say(QStringLiteral("burst done"));
        if (_resumeAfterBurst && _player)
            _player->resume();
        return;
    }
    --_burstLeft;
    Json context = _context;
    // Indexing a string or number by key would throw, so anything but an object is replaced first.
    if (!context.contains("order") || !context["order"].is_object())
        context["order"] = Json::object();
    context["orderOpened"] = true;
    // Each tick gets a new order id, "lat-1", "lat-2" and so on. startBurst does not reset the
    // index, so a later burst continues the numbering.
    context["order"]["id"] = "lat-" + std::to_string(++_burstIndex);
    context["order"]["number"] = std::to_string(_burstIndex);
    publishContext(context, QDateTime::currentDateTimeUtc(), QStringLiteral("burst"));
}
