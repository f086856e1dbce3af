// Control and faults: the "/_control/" calls, the fault switches and the state the tests read.
#include "posim_backend.h"

#include "posim_common.h"

using namespace posim;

// Changes only the switches named in the body and leaves the others as they were, then returns the
// settings now in force. A switch whose value is not an object makes value() throw, which
// dispatch() answers with 400.
PosimBackend::Json PosimBackend::applyFaults(const Json &body)
{
    // Without a count the fault strikes once; 0 or a negative number switches it off.
    auto count = [](const Json &j) { return std::max(0, j.value("count", 1)); };
    if (body.contains("fail_token")) {
        const Json &f = body["fail_token"];
        _faults.failTokenCount = count(f);
        _faults.failTokenStatus = f.value("status", 500);
    }
    if (body.contains("reject_token")) {
        const Json &f = body["reject_token"];
        _faults.rejectCount = count(f);
        _faults.rejectEndpoint = qstr(f, "endpoint", QStringLiteral("any"));
    }
    // A single action, not a lasting switch, so it is absent from the result. Tokens issued
    // earlier are then refused as not active, and clients have to log in again.
    if (body.value("expire_tokens", false))
        _tokens.clear();
    if (body.contains("task_failure")) {
        const Json &f = body["task_failure"];
        _faults.taskFailCount = count(f);
        _faults.taskFailStatus = f.value("status", 4);
        _faults.taskFailMessage = qstr(f, "message", QStringLiteral("Терминал не отвечает"));
    }
    if (body.contains("slow")) {
        const Json &f = body["slow"];
        // Zero, a negative or a missing ms removes the entry, so slowMs holds positive delays
        // only. "all" is an entry of its own: removing it leaves the delay of a single endpoint in
        // place.
        const int ms = std::max(0, f.value("ms", 0));
        const QString endpoint = qstr(f, "endpoint", QStringLiteral("all"));
        if (ms > 0)
            _faults.slowMs.insert(endpoint, ms);
        else
            _faults.slowMs.remove(endpoint);
    }
    // An empty object here silences everything, as endpoint defaults to "all" and on to true.
    // Sending "on": false lifts just the named entry, so an endpoint stays silent while "all" is
    // still set.
    if (body.contains("silent")) {
        const Json &f = body["silent"];
        const QString endpoint = qstr(f, "endpoint", QStringLiteral("all"));
        if (f.value("on", true))
            _faults.silent.insert(endpoint);
        else
            _faults.silent.remove(endpoint);
    }
    Json slow = Json::object();
    for (auto it = _faults.slowMs.cbegin(); it != _faults.slowMs.cend(); ++it)
        slow[str(it.key())] = it.value();
    Json silent = Json::array();
    for (const QString &s : std::as_const(_faults.silent))
        silent.push_back(str(s));
    return Json{{"fail_token", {{"count", _faults.failTokenCount}, {"status", _faults.failTokenStatus}}},
                {"reject_token", {{"count", _faults.rejectCount}, {"endpoint", str(_faults.rejectEndpoint)}}},
                {"task_failure", {{"count", _faults.taskFailCount}, {"status", _faults.taskFailStatus}}},
                {"slow", slow},
                {"silent", silent}};
}

// A snapshot for the tests, put together on each call without changing anything.
PosimBackend::Json PosimBackend::state() const
{
    Json displays = Json::array();
    for (const Display &d : _displays)
        displays.push_back(Json{{"terminal_id", str(d.terminalId)},
                                {"component", str(d.component)},
                                {"queue", str(d.terminalId + QLatin1Char('-') + d.component)},
                                {"connects", d.connects},
                                {"attributes", d.attributes}});
    Json counters = Json::object();
    // A QHash has no fixed order and ordered_json keeps the order of insertion, so the names are
    // sorted to give the same listing each time.
    QStringList names = _counters.keys();
    names.sort();
    for (const QString &name : names)
        counters[str(name)] = _counters.value(name);
    // Masking is done on a copy; the settings in use keep the real PIN.
    Json config = _terminalConfig;
    if (config.contains("settings_pin"))
        config["settings_pin"] = "***"; // a secret: tests know what they set
    // The remaining seconds are held at 0 for an expired code, and the scenario values fall back
    // to 0 and false as long as there is no player.
    return Json{
        {"base_url", str(baseUrl())},
        {"code", str(_code)},
        {"code_seconds_left", std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(_codeExpiry))},
        {"pos_terminal_id", str(_posTerminalId)},
        {"component_name", str(_componentName)},
        {"payload", payloadJson()},
        {"displays", displays},
        {"terminal_config", config},
        {"counters", counters},
        {"published", {{"last_seq", _seq}, {"ok", _publishedOk}, {"failed", _publishedFailed}, {"pending", _pendingPublishes.size()}}},
        {"scenario",
         {{"pass", _player ? _player->pass() : 0}, {"step", _player ? _player->stepIndex() : 0}, {"paused", _player && _player->isPaused()}}},
        {"context", _context},
    };
}

// The segment after "_control" selects the call. The GET calls are handled first, so everything
// below the method check is POST only, and value(1) gives an empty name instead of failing when
// that segment is missing.
void PosimBackend::onControl(const PosimRequest &r, const PosimRespond &respond)
{
    const QString what = r.segments.value(1);
    // The extra fields are merged over {"ok": true}, so callers pass only what is particular to
    // their answer.
    auto ok = [&](Json extra = Json::object()) {
        Json j{{"ok", true}};
        j.update(extra);
        respond(PosimReply::json(200, j));
    };
    auto bad = [&](const QString &why) { respond(PosimReply::json(400, Json{{"ok", false}, {"error", str(why)}})); };
    if (what == QLatin1String("state") && r.method == "GET")
        return respond(PosimReply::json(200, state()));
    if (what == QLatin1String("secrets") && r.method == "GET") {
        // onToken() records tokens only with test hooks on, so without them there is nothing to
        // list and the answer says how to get it.
        if (!_settings.testHooks)
            return respond(detail(404, QStringLiteral("start with --test-hooks")));
        Json tokens = Json::array();
        for (const QString &t : std::as_const(_issuedSecrets))
            tokens.push_back(str(t));
        return respond(PosimReply::json(200, Json{{"tokens", tokens}}));
    }
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("control calls are POST (GET only for /_control/state)")));

    std::optional<Json> body;
    // An empty body leaves the optional unset, which the calls that need one test for. "raw" is
    // let through with bytes that do not parse, since it sends r.body and never looks at the
    // parsed form.
    if (!r.body.isEmpty()) {
        body = parseObject(r.body);
        if (!body && what != QLatin1String("raw"))
            return bad(QStringLiteral("body must be a JSON object"));
    }
    const QHash<QString, QString> vars = _player ? _player->variables() : QHash<QString, QString>{};

    if (what == QLatin1String("fault")) {
        // With no body nothing is changed and the call simply reports the current switches.
        const Json faults = applyFaults(body.value_or(Json::object()));
        say(QStringLiteral("faults now %1").arg(QString::fromStdString(faults.dump())));
        return ok(Json{{"faults", faults}});
    }
    if (what == QLatin1String("reset")) {
        // Puts every switch back to its default; tokens dropped by expire_tokens do not come back,
        // and the counters keep their values.
        _faults = Faults{};
        say(QStringLiteral("faults cleared"));
        return ok();
    }
    if (what == QLatin1String("context")) {
        if (!body)
            return bad(QStringLiteral("the body is the order context"));
        // created_at: "omit" sends none; a number is an offset in ms from now.
        const QString createdAt = r.query.queryItemValue(QStringLiteral("created_at"));
        // Starts from the current time, which stays when the parameter is absent. "omit" clears
        // it, and -5000 dates the message five seconds back; text that is no number converts to 0
        // and so also means now.
        std::optional<QDateTime> at = QDateTime::currentDateTimeUtc();
        if (createdAt == QLatin1String("omit"))
            at.reset();
        else if (!createdAt.isEmpty())
            at = at->addMSecs(createdAt.toLongLong());
        // The scenario's variables are filled in first, so a posted context can refer to the
        // simulator's pictures or terminal id just as a scenario step can.
        return ok(publishContext(ScenarioPlayer::substitute(*body, vars), at, QStringLiteral("control")));
    }
    if (what == QLatin1String("update-config")) {
        if (!body)
            return bad(QStringLiteral("the body is the terminal settings"));
        // Unlike a context, the settings are passed on as posted, without filling in variables.
        return ok(publishConfig(*body, QStringLiteral("control")));
    }
    if (what == QLatin1String("raw")) {
        // Any bytes to every display's queue (or one: ?terminal_id=): for malformed-message tests.
        const QString only = r.query.queryItemValue(QStringLiteral("terminal_id"));
        // Reported back so a test can tell whether anything matched: an unknown terminal_id still
        // answers ok, with 0 displays.
        int sent = 0;
        for (const Display &d : std::as_const(_displays)) {
            if (!only.isEmpty() && d.terminalId != only)
                continue;
            // Every display gets a sequence number of its own, so one call to two displays uses up
            // two.
            post(d, r.body, Json{{"seq", ++_seq}, {"kind", "raw"}, {"source", "control"}});
            ++sent;
        }
        return ok(Json{{"displays", sent}});
    }
    if (what == QLatin1String("scenario")) {
        const QString action = r.query.queryItemValue(QStringLiteral("action"));
        if (!_player)
            return bad(QStringLiteral("no scenario"));
        // Optional, and applied before the action, so a restart already runs its first step at the
        // new speed. Text that is no number converts to 0 and is refused by the check below.
        if (const QString speed = r.query.queryItemValue(QStringLiteral("speed")); !speed.isEmpty()) {
            const double factor = speed.toDouble();
            if (factor <= 0)
                return bad(QStringLiteral("speed must be a positive number"));
            _player->setSpeed(factor);
        }
        if (action == QLatin1String("pause"))
            _player->pause();
        else if (action == QLatin1String("resume"))
            _player->resume();
        else if (action == QLatin1String("restart"))
            _player->restart();
        else
            return bad(QStringLiteral("action is pause, resume or restart"));
        say(QStringLiteral("scenario %1").arg(action));
        return ok();
    }
    if (what == QLatin1String("burst")) {
        // toInt() gives 0 for a missing or unreadable value, which the range check below then
        // turns away.
        const int count = r.query.queryItemValue(QStringLiteral("count")).toInt();
        const int interval = r.query.queryItemValue(QStringLiteral("interval_ms")).toInt();
        if (count < 1 || count > 100000 || interval < 1)
            return bad(QStringLiteral("count 1..100000 and interval_ms >= 1"));
        startBurst(count, interval);
        // Read after startBurst(), so the number follows the index the burst starts from: at 0 the
        // first id is "lat-1".
        return ok(Json{{"first_order_id", "lat-" + std::to_string(_burstIndex + 1)}});
    }
    if (what == QLatin1String("code")) {
        // Replaces the code at once, so the previous one gets 404 from then on, and restarts the
        // lifetime.
        issueCode();
        return ok(Json{{"code", str(_code)}});
    }
    // Only POST calls with an unknown name get this far; other methods were answered with 405
    // above.
    respond(detail(404, QStringLiteral("unknown control call")));
}
