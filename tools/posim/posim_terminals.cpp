// Terminals and tasks: registering a display (its queue and broker account) and answering the subscribe task.
#include "posim_backend.h"

#include "posim_common.h"

using namespace posim;

// Validates the request, then asks the publisher thread to declare the display's queue and returns
// without answering. The reply is given by the callback once the broker has confirmed, so a
// display is never told to use a queue that does not exist yet. The path must have at least six
// parts, since the ids are the fourth and sixth.
void PosimBackend::onConnect(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "PUT")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    // Nothing is answered here on refusal, so authorize has to use respond itself before it
    // returns false.
    if (!authorize(QStringLiteral("connect"), r, respond))
        return;
    const QString terminalId = r.segments[3], component = r.segments[5];
    const std::optional<Json> body = parseObject(r.body);
    if (!body || !body->contains("attributes") || !(*body)["attributes"].is_array())
        return respond(detail(400, QStringLiteral("Тело запроса должно содержать \"attributes\"")));
    for (const Json &a : (*body)["attributes"])
        if (!a.is_object() || !a.contains("key") || !a["key"].is_string() || !a.contains("value") || !a["value"].is_string())
            return respond(detail(400, QStringLiteral("Атрибут должен быть {\"key\": текст, \"value\": текст}")));
    if (terminalId.isEmpty() || component.isEmpty())
        return respond(detail(400, QStringLiteral("Пустой идентификатор терминала")));

    const QString queue = terminalId + QLatin1Char('-') + component;
    const quint64 ticket = _nextTicket++;
    const Json attributes = (*body)["attributes"];
    // Captures copies, because the request and the local variables are gone when the result
    // arrives. startPublisher's queueDeclared handler takes this entry out by ticket and runs it.
    // On failure no display is registered.
    _pendingDeclares.insert(ticket, [this, respond, terminalId, component, queue, attributes](bool ok, const QString &error) {
        if (!ok) {
            say(QStringLiteral("queue %1 not created: %2").arg(queue, error));
            return respond(detail(503, QStringLiteral("Брокер недоступен")));
        }
        // Looked up now rather than when the request came in: another connect for the same display
        // may have been confirmed in between, and it must not be added twice.
        Display *display = nullptr;
        for (Display &d : _displays)
            if (d.terminalId == terminalId && d.component == component)
                display = &d;
        if (!display) {
            // Numbers follow the order of registration, the first display getting 1. The connect
            // count starts at 0 and is raised below, for new and returning displays alike.
            _displays.append(Display{terminalId, component, int(_displays.size()) + 1, 0, Json::array()});
            display = &_displays.last();
            say(QStringLiteral("display %1 registered, queue %2").arg(terminalId, queue));
        }
        ++display->connects;
        display->attributes = attributes;
        ++_counters[QStringLiteral("connect_ok")];
        // The answer carries the display's account, not the admin one that declares queues and
        // publishes.
        const BrokerAccount &b = _settings.brokerDisplay;
        respond(PosimReply::json(200, Json{
                                          {"id", str(uuid())},
                                          {"number", display->number},
                                          {"rabbit_mq_config",
                                           {{"user", str(b.user)},
                                            {"password", str(b.password)},
                                            {"vhost", str(b.vhost)},
                                            {"host", str(b.host)},
                                            {"port", std::to_string(b.port)}}},
                                          {"config", {{"data", _terminalConfig}}},
                                          {"attributes", attributes},
                                          {"tasks", Json::array()},
                                      }));
    });
    // Queued to the thread the publisher lives in; calling declareQueue directly would run it on
    // this thread.
    QMetaObject::invokeMethod(_publisher.data(), [p = _publisher.data(), queue, ticket] { p->declareQueue(queue, ticket); }, Qt::QueuedConnection);
}

// Answers a task in the same request, without the broker. Problems with the request give HTTP
// errors, while a task that fails still gets HTTP 200 and tells its outcome in "status" and
// "result".
void PosimBackend::onTasks(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    if (!authorize(QStringLiteral("tasks"), r, respond))
        return;
    const QString terminalId = r.segments[3], component = r.segments[5];
    // Unlike onConnect, which takes any terminal, this path must name the simulator's own terminal
    // and component.
    if (terminalId != _posTerminalId || component != _componentName)
        return respond(detail(404, QStringLiteral("Терминал или компонент не найден")));
    const std::optional<Json> body = parseObject(r.body);
    if (!body || !body->contains("method") || !(*body)["method"].is_string())
        return respond(detail(400, QStringLiteral("Тело запроса должно содержать \"method\"")));
    const std::string method = (*body)["method"].get<std::string>();
    const Json payload = body->value("payload", Json());
    const QString created = nowIso();
    Json answer{
        {"id", str(uuid())},
        {"terminal_id", str(terminalId)},
        {"component_key", str(component)},
        {"relative_expiration", body->value("relative_expiration", 60)},
        {"method", method},
        {"payload", payload},
    };
    // Unknown methods are answered before the fault switch is looked at, so they do not use up a
    // planned failure.
    if (method != "dalvi_subscribe") {
        answer["status"] = 4;
        answer["result"] = Json{{"message", "Неизвестный метод " + method}};
    } else if (_faults.taskFailCount > 0) {
        // Each subscribe consumes one planned failure: with taskFailCount at 2, two of them fail
        // and the third gets the context.
        --_faults.taskFailCount;
        ++_counters[QStringLiteral("subscribe_failed")];
        answer["status"] = _faults.taskFailStatus;
        answer["result"] = Json{{"message", str(_faults.taskFailMessage)}};
    } else {
        ++_counters[QStringLiteral("subscribe_ok")];
        answer["status"] = 3;
        // The context last stored by publishContext, which lets a display that subscribes late
        // start from the current state.
        answer["result"] = _context;
    }
    answer["updated_at"] = str(created);
    answer["created_at"] = str(created);
    respond(PosimReply::json(200, answer));
}
