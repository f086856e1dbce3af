#include "posim_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>

#include <cstdio>

#include "picture_factory.h"

namespace {
using Json = nlohmann::ordered_json;

const QString kComponentKey = QStringLiteral("dalvi-app");

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toHex());
}

QString nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

std::string str(const QString &s) { return s.toStdString(); }

QString qstr(const Json &j, const char *key, const QString &fallback = {})
{
    if (!j.is_object())
        return fallback;
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

std::optional<Json> parseObject(const QByteArray &body)
{
    try {
        Json j = Json::parse(body.toStdString());
        if (j.is_object())
            return j;
    } catch (const Json::exception &) {
    }
    return std::nullopt;
}

PosimReply detail(int status, const QString &text) { return PosimReply::json(status, Json{{"detail", str(text)}}); }

// Form fields of an x-www-form-urlencoded body ('+' is a blank there).
QUrlQuery formOf(const QByteArray &body)
{
    QByteArray b = body;
    b.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(b));
}

QString field(const QUrlQuery &form, const char *name) { return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); }
} // namespace

PosimBackend::PosimBackend(PosimSettings settings, Json scenario, QObject *parent)
    : QObject(parent)
    , _settings(std::move(settings))
    , _scenario(std::move(scenario))
{
    _pairing = _scenario.value("pairing", Json::object());
    _posTerminalId = _settings.posTerminalId;
    if (_posTerminalId.isEmpty())
        _posTerminalId = qstr(_pairing, "terminal_id");
    if (_posTerminalId.isEmpty())
        _posTerminalId = uuid();
    _componentName = qstr(_pairing, "component_name", QStringLiteral("dv-plugin"));
    _context = Json{{"terminalId", str(_posTerminalId)}};

    _terminalConfig = Json::object();
    _terminalConfig["session_timeout_minutes"] = _settings.sessionTimeoutMinutes;
    if (!_settings.settingsPin.isEmpty())
        _terminalConfig["settings_pin"] = str(_settings.settingsPin);

    for (const QString &tid : std::as_const(_settings.displayTerminalIds))
        _displays.append(Display{tid, kComponentKey, int(_displays.size()) + 1, 0, Json::array()});

    _codeTimer.setSingleShot(true);
    connect(&_codeTimer, &QTimer::timeout, this, [this] {
        say(QStringLiteral("pairing code %1 expired").arg(_code));
        issueCode();
    });
    _burstTimer.setSingleShot(false);
    connect(&_burstTimer, &QTimer::timeout, this, [this] {
        if (_burstLeft <= 0) {
            _burstTimer.stop();
            say(QStringLiteral("burst done"));
            if (_resumeAfterBurst && _player)
                _player->resume();
            return;
        }
        --_burstLeft;
        Json context = _context;
        if (!context.contains("order") || !context["order"].is_object())
            context["order"] = Json::object();
        context["orderOpened"] = true;
        context["order"]["id"] = "lat-" + std::to_string(++_burstIndex);
        context["order"]["number"] = std::to_string(_burstIndex);
        publishContext(context, QDateTime::currentDateTimeUtc(), QStringLiteral("burst"));
    });
}

PosimBackend::~PosimBackend()
{
    _amqpThread.quit();
    _amqpThread.wait();
}

QString PosimBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

void PosimBackend::say(const QString &line) const
{
    if (_settings.quiet)
        return;
    std::fprintf(stdout, "posim: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool PosimBackend::start(QString &error)
{
    _pictures = PictureFactory::renderAll(_scenario.value("pictures", Json::object()));

    QDir out(_settings.outDir);
    if (!out.mkpath(QStringLiteral(".")) || !out.mkpath(QStringLiteral("reports"))) {
        error = QStringLiteral("cannot create output folder %1").arg(_settings.outDir);
        return false;
    }
    _reportsDir = out.filePath(QStringLiteral("reports"));
    _logsFile.setFileName(out.filePath(QStringLiteral("log_store.txt")));
    _reportsFile.setFileName(out.filePath(QStringLiteral("error_reports.txt")));
    _publishedFile.setFileName(out.filePath(QStringLiteral("published.jsonl")));
    for (QFile *f : {&_logsFile, &_reportsFile, &_publishedFile}) {
        if (!f->open(QIODevice::Append | QIODevice::Text)) {
            error = QStringLiteral("cannot write %1: %2").arg(f->fileName(), f->errorString());
            return false;
        }
    }

    auto *publisher = new AmqpPublisher(_settings.brokerAdmin);
    publisher->moveToThread(&_amqpThread);
    connect(&_amqpThread, &QThread::finished, publisher, &QObject::deleteLater);
    connect(publisher, &AmqpPublisher::queueDeclared, this, [this](quint64 ticket, bool ok, const QString &err) {
        if (auto done = _pendingDeclares.take(ticket))
            done(ok, err);
    });
    connect(publisher, &AmqpPublisher::published, this, [this](quint64 ticket, bool ok, qint64 atMs, const QString &err) {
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

    _server = std::make_unique<PosimHttpServer>([this](const PosimRequest &r, PosimRespond respond) { handle(r, std::move(respond)); });
    _port = _server->listen(QHostAddress::LocalHost, _settings.port);
    if (_port == 0) {
        error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(_settings.port);
        return false;
    }

    issueCode();
    say(QStringLiteral("listening on %1 (token, payloads, terminals, log store, error reports, pictures, /_control)").arg(baseUrl()));
    say(QStringLiteral("POS terminal %1, broker %2:%3 vhost %4").arg(_posTerminalId, _settings.brokerAdmin.host)
            .arg(_settings.brokerAdmin.port).arg(_settings.brokerAdmin.vhost));
    say(QStringLiteral("pairing payload %1").arg(QString::fromStdString(payloadJson().dump())));

    _player = std::make_unique<ScenarioPlayer>(_scenario, _settings.speed, _settings.loop);
    _player->setVariable(QStringLiteral("pictures"), baseUrl() + QStringLiteral("/pictures"));
    _player->setVariable(QStringLiteral("terminal_id"), _posTerminalId);
    connect(_player.get(), &ScenarioPlayer::contextStep, this, [this](const Json &context, const QString &title) {
        const Json sent = publishContext(context, QDateTime::currentDateTimeUtc(), QStringLiteral("scenario"));
        say(QStringLiteral("step %1/%2 \"%3\" -> %4 display(s)")
                .arg(_player->pass())
                .arg(_player->stepIndex())
                .arg(title)
                .arg(sent.value("displays", 0)));
    });
    connect(_player.get(), &ScenarioPlayer::configStep, this, [this](const Json &data, const QString &title) {
        publishConfig(data, QStringLiteral("scenario"));
        say(QStringLiteral("step \"%1\": terminal settings sent").arg(title));
    });
    connect(_player.get(), &ScenarioPlayer::finished, this, [this] { say(QStringLiteral("scenario finished")); });
    _player->start();
    writeReadyFile();
    return true;
}

void PosimBackend::issueCode()
{
    if (_code.isEmpty() && !_settings.code.isEmpty())
        _code = _settings.code;
    else
        _code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    _codeExpiry = QDateTime::currentDateTimeUtc().addSecs(_settings.codeTtlSec);
    _codeTimer.start(_settings.codeTtlSec * 1000);
    say(QStringLiteral("pairing code %1 (valid %2 s)").arg(_code).arg(_settings.codeTtlSec));
    if (_port)
        writeReadyFile();
}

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

void PosimBackend::writeReadyFile() const
{
    // The payload and the code as single lines, for shell scripts without a JSON tool.
    const QDir out(_settings.outDir);
    for (const auto &[name, text] : {std::pair{QStringLiteral("pairing_payload.json"), QByteArray::fromStdString(payloadJson().dump())},
                                     std::pair{QStringLiteral("pairing_code.txt"), _code.toLatin1()}}) {
        QSaveFile f(out.filePath(name));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(text + '\n');
            f.commit();
        }
    }
    if (_settings.readyFile.isEmpty())
        return;
    QSaveFile file(_settings.readyFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const Json ready{
        {"base_url", str(baseUrl())},
        {"port", _port},
        {"pid", QCoreApplication::applicationPid()},
        {"code", str(_code)},
        {"code_expires_at", str(_codeExpiry.toString(Qt::ISODateWithMs))},
        {"pos_terminal_id", str(_posTerminalId)},
        {"payload", payloadJson()},
        {"pictures_url", str(baseUrl() + QStringLiteral("/pictures"))},
        {"out_dir", str(QDir(_settings.outDir).absolutePath())},
    };
    file.write(QByteArray::fromStdString(ready.dump(2)));
    file.commit();
}

void PosimBackend::appendLine(QFile &file, const QByteArray &line)
{
    file.write(line);
    file.write("\n");
    file.flush();
}

// ---------------------------------------------------------------- requests

QString PosimBackend::endpointOf(const PosimRequest &r) const
{
    const QStringList &s = r.segments;
    if (s.size() == 5 && s[0] == QLatin1String("realms") && s[2] == QLatin1String("protocol") && s[3] == QLatin1String("openid-connect")
        && s[4] == QLatin1String("token"))
        return QStringLiteral("token");
    if (s.size() == 4 && s[0] == QLatin1String("api") && s[1] == QLatin1String("v1") && s[2] == QLatin1String("payload"))
        return QStringLiteral("payload");
    if (s.size() == 7 && s[0] == QLatin1String("api") && s[1] == QLatin1String("v1") && s[2] == QLatin1String("terminals")
        && s[4] == QLatin1String("components")) {
        if (s[6] == QLatin1String("connect"))
            return QStringLiteral("connect");
        if (s[6] == QLatin1String("tasks"))
            return QStringLiteral("tasks");
    }
    if (s.size() >= 4 && s[0] == QLatin1String("loki") && s[1] == QLatin1String("api") && s[2] == QLatin1String("v1")
        && s[3] == QLatin1String("push"))
        return QStringLiteral("logs");
    if (s.size() == 3 && s[0] == QLatin1String("api") && (s[2] == QLatin1String("envelope") || s[2] == QLatin1String("store")))
        return QStringLiteral("reports");
    if (s.size() == 2 && s[0] == QLatin1String("pictures"))
        return QStringLiteral("pictures");
    if (!s.isEmpty() && s[0] == QLatin1String("_control"))
        return QStringLiteral("control");
    return QStringLiteral("unknown");
}

void PosimBackend::handle(const PosimRequest &request, PosimRespond respond)
{
    const QString endpoint = endpointOf(request);
    ++_counters[endpoint + QStringLiteral("_requests")];
    // Every answer is logged with its time; the path may carry the pairing
    // code or terminal ids, never a credential.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    const QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    PosimRespond logged = [this, respond, timer, line, endpoint](const PosimReply &reply) {
        if (endpoint != QLatin1String("pictures") && endpoint != QLatin1String("control"))
            say(QStringLiteral("%1 -> %2 (%3 ms)").arg(line).arg(reply.status).arg(timer->elapsed()));
        respond(reply);
    };

    if (endpoint != QLatin1String("control")) {
        if (_faults.silent.contains(endpoint) || _faults.silent.contains(QStringLiteral("all"))) {
            say(QStringLiteral("%1 -> no answer (silent)").arg(line));
            return; // the client waits until it gives up
        }
        const int slow = std::max(_faults.slowMs.value(endpoint), _faults.slowMs.value(QStringLiteral("all")));
        if (slow > 0) {
            // The request is judged now, answered later: a slow network, not a slow decision.
            auto held = std::make_shared<std::optional<PosimReply>>();
            auto due = std::make_shared<bool>(false);
            QTimer::singleShot(slow, this, [held, due, logged] {
                *due = true;
                if (*held)
                    logged(**held);
            });
            dispatch(endpoint, request, [held, due, logged](const PosimReply &reply) {
                if (*due)
                    logged(reply);
                else
                    *held = reply;
            });
            return;
        }
    }
    dispatch(endpoint, request, logged);
}

void PosimBackend::dispatch(const QString &endpoint, const PosimRequest &request, const PosimRespond &respond)
{
    // A request the handlers did not foresee (a JSON value of another type,
    // say) is the client's problem, never a reason for the simulator to die.
    try {
        route(endpoint, request, respond);
    } catch (const std::exception &e) {
        say(QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(request.method), request.path, QString::fromUtf8(e.what())));
        respond(PosimReply::json(400, Json{{"detail", std::string("bad request: ") + e.what()}}));
    }
}

void PosimBackend::route(const QString &endpoint, const PosimRequest &request, const PosimRespond &respond)
{
    if (endpoint == QLatin1String("token"))
        onToken(request, respond);
    else if (endpoint == QLatin1String("payload"))
        onPayload(request, respond);
    else if (endpoint == QLatin1String("connect"))
        onConnect(request, respond);
    else if (endpoint == QLatin1String("tasks"))
        onTasks(request, respond);
    else if (endpoint == QLatin1String("logs"))
        onLogPush(request, respond);
    else if (endpoint == QLatin1String("reports"))
        onErrorReport(request, respond);
    else if (endpoint == QLatin1String("pictures"))
        onPicture(request, respond);
    else if (endpoint == QLatin1String("control"))
        onControl(request, respond);
    else if (request.segments.isEmpty())
        respond(PosimReply::bytes(200, "text/plain; charset=utf-8", "posim\n"));
    else
        respond(detail(404, QStringLiteral("Not Found")));
}

void PosimBackend::onToken(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    if (r.segments[1] != _settings.oauthRealm)
        return respond(PosimReply::json(404, Json{{"error", "Realm does not exist"}}));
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
    const QString access = randomHex(32), refresh = randomHex(32);
    _tokens.insert(access, QDateTime::currentDateTimeUtc().addSecs(_settings.tokenTtlSec));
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

bool PosimBackend::authorize(const QString &endpoint, const PosimRequest &r, const PosimRespond &respond)
{
    auto refuse = [&](const char *why) {
        ++_counters[QStringLiteral("token_rejected")];
        PosimReply reply = PosimReply::json(401, Json{{"detail", why}, {"code", "not_authenticated"}});
        reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer error=\"invalid_token\"")));
        respond(reply);
        return false;
    };
    if (_faults.rejectCount > 0 && (_faults.rejectEndpoint == QLatin1String("any") || _faults.rejectEndpoint == endpoint)) {
        --_faults.rejectCount;
        return refuse("Token is not active");
    }
    const QByteArray header = r.header("authorization");
    if (!header.startsWith("Bearer "))
        return refuse("Not authenticated");
    const QString token = QString::fromLatin1(header.mid(7)).trimmed();
    const auto it = _tokens.constFind(token);
    if (it == _tokens.cend())
        return refuse("Token is not active");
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
    const qint64 left = QDateTime::currentDateTimeUtc().secsTo(_codeExpiry);
    if (code != _code || left <= 0) {
        ++_counters[QStringLiteral("payload_not_found")];
        return respond(detail(404, QStringLiteral("Код не найден или истёк")));
    }
    ++_counters[QStringLiteral("payload_served")];
    respond(PosimReply::json(200, Json{{"seconds_left", left}, {"payload", payloadJson()}}));
}

void PosimBackend::onConnect(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "PUT")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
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
    _pendingDeclares.insert(ticket, [this, respond, terminalId, component, queue, attributes](bool ok, const QString &error) {
        if (!ok) {
            say(QStringLiteral("queue %1 not created: %2").arg(queue, error));
            return respond(detail(503, QStringLiteral("Брокер недоступен")));
        }
        Display *display = nullptr;
        for (Display &d : _displays)
            if (d.terminalId == terminalId && d.component == component)
                display = &d;
        if (!display) {
            _displays.append(Display{terminalId, component, int(_displays.size()) + 1, 0, Json::array()});
            display = &_displays.last();
            say(QStringLiteral("display %1 registered, queue %2").arg(terminalId, queue));
        }
        ++display->connects;
        display->attributes = attributes;
        ++_counters[QStringLiteral("connect_ok")];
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
    QMetaObject::invokeMethod(_publisher.data(), [p = _publisher.data(), queue, ticket] { p->declareQueue(queue, ticket); }, Qt::QueuedConnection);
}

void PosimBackend::onTasks(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    if (!authorize(QStringLiteral("tasks"), r, respond))
        return;
    const QString terminalId = r.segments[3], component = r.segments[5];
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
    if (method != "dalvi_subscribe") {
        answer["status"] = 4;
        answer["result"] = Json{{"message", "Неизвестный метод " + method}};
    } else if (_faults.taskFailCount > 0) {
        --_faults.taskFailCount;
        ++_counters[QStringLiteral("subscribe_failed")];
        answer["status"] = _faults.taskFailStatus;
        answer["result"] = Json{{"message", str(_faults.taskFailMessage)}};
    } else {
        ++_counters[QStringLiteral("subscribe_ok")];
        answer["status"] = 3;
        answer["result"] = _context;
    }
    answer["updated_at"] = str(created);
    answer["created_at"] = str(created);
    respond(PosimReply::json(200, answer));
}

void PosimBackend::onLogPush(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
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
    if (!body || !body->contains("streams") || !(*body)["streams"].is_array())
        return respond(PosimReply::bytes(400, "text/plain; charset=utf-8", "error parsing push request: no streams\n"));
    int entries = 0;
    const QByteArray tenant = r.header("x-scope-orgid");
    for (const Json &stream : (*body)["streams"]) {
        if (!stream.is_object() || !stream.value("stream", Json()).is_object() || !stream.value("values", Json()).is_array())
            return respond(PosimReply::bytes(400, "text/plain; charset=utf-8", "error parsing push request: bad stream\n"));
        const QByteArray labels = QByteArray::fromStdString(stream["stream"].dump());
        for (const Json &v : stream["values"]) {
            if (!v.is_array() || v.size() < 2 || !v[0].is_string() || !v[1].is_string())
                return respond(PosimReply::bytes(400, "text/plain; charset=utf-8", "error parsing push request: bad entry\n"));
            appendLine(_logsFile, QByteArray::fromStdString(v[0].get<std::string>()) + ' ' + tenant + ' ' + labels + ' '
                                      + QByteArray::fromStdString(v[1].get<std::string>()).replace('\n', "\\n"));
            ++entries;
        }
    }
    ++_counters[QStringLiteral("log_pushes")];
    _counters[QStringLiteral("log_entries")] += entries;
    respond(PosimReply::bytes(204, "text/plain", {}));
}

void PosimBackend::onErrorReport(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "POST")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    if (!_settings.sentryKey.isEmpty()) {
        QString key = r.query.queryItemValue(QStringLiteral("sentry_key"));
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
    if (eventId.isEmpty())
        eventId = randomHex(16);
    ++_reportCount;
    QFile raw(QDir(_reportsDir).filePath(QStringLiteral("%1-%2.%3").arg(_reportCount, 4, 10, QLatin1Char('0')).arg(eventId,
                                                                                                                   envelope ? QStringLiteral("envelope") : QStringLiteral("json"))));
    if (raw.open(QIODevice::WriteOnly))
        raw.write(r.body);
    appendLine(_reportsFile, (nowIso() + QLatin1Char(' ') + eventId + QLatin1Char(' ') + summary.join(QStringLiteral(" | "))).toUtf8());
    ++_counters[QStringLiteral("error_reports")];
    respond(PosimReply::json(200, Json{{"id", str(eventId)}}));
}

void PosimBackend::onPicture(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "GET" && r.method != "HEAD")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    // Pictures are looked up by name in memory; no path reaches the disk.
    const auto it = _pictures.constFind(r.segments[1]);
    if (it == _pictures.cend())
        return respond(detail(404, QStringLiteral("Not Found")));
    PosimReply reply = PosimReply::bytes(200, "image/png", it.value());
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
    respond(reply);
}

// ---------------------------------------------------------------- control

PosimBackend::Json PosimBackend::applyFaults(const Json &body)
{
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
        const int ms = std::max(0, f.value("ms", 0));
        const QString endpoint = qstr(f, "endpoint", QStringLiteral("all"));
        if (ms > 0)
            _faults.slowMs.insert(endpoint, ms);
        else
            _faults.slowMs.remove(endpoint);
    }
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
    QStringList names = _counters.keys();
    names.sort();
    for (const QString &name : names)
        counters[str(name)] = _counters.value(name);
    Json config = _terminalConfig;
    if (config.contains("settings_pin"))
        config["settings_pin"] = "***"; // a secret: tests know what they set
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

void PosimBackend::onControl(const PosimRequest &r, const PosimRespond &respond)
{
    const QString what = r.segments.value(1);
    auto ok = [&](Json extra = Json::object()) {
        Json j{{"ok", true}};
        j.update(extra);
        respond(PosimReply::json(200, j));
    };
    auto bad = [&](const QString &why) { respond(PosimReply::json(400, Json{{"ok", false}, {"error", str(why)}})); };
    if (what == QLatin1String("state") && r.method == "GET")
        return respond(PosimReply::json(200, state()));
    if (what == QLatin1String("secrets") && r.method == "GET") {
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
    if (!r.body.isEmpty()) {
        body = parseObject(r.body);
        if (!body && what != QLatin1String("raw"))
            return bad(QStringLiteral("body must be a JSON object"));
    }
    const QHash<QString, QString> vars = _player ? _player->variables() : QHash<QString, QString>{};

    if (what == QLatin1String("fault")) {
        const Json faults = applyFaults(body.value_or(Json::object()));
        say(QStringLiteral("faults now %1").arg(QString::fromStdString(faults.dump())));
        return ok(Json{{"faults", faults}});
    }
    if (what == QLatin1String("reset")) {
        _faults = Faults{};
        say(QStringLiteral("faults cleared"));
        return ok();
    }
    if (what == QLatin1String("context")) {
        if (!body)
            return bad(QStringLiteral("the body is the order context"));
        // created_at: "omit" sends none; a number is an offset in ms from now.
        const QString createdAt = r.query.queryItemValue(QStringLiteral("created_at"));
        std::optional<QDateTime> at = QDateTime::currentDateTimeUtc();
        if (createdAt == QLatin1String("omit"))
            at.reset();
        else if (!createdAt.isEmpty())
            at = at->addMSecs(createdAt.toLongLong());
        return ok(publishContext(ScenarioPlayer::substitute(*body, vars), at, QStringLiteral("control")));
    }
    if (what == QLatin1String("update-config")) {
        if (!body)
            return bad(QStringLiteral("the body is the terminal settings"));
        return ok(publishConfig(*body, QStringLiteral("control")));
    }
    if (what == QLatin1String("raw")) {
        // Any bytes to every display's queue (or one: ?terminal_id=): for malformed-message tests.
        const QString only = r.query.queryItemValue(QStringLiteral("terminal_id"));
        int sent = 0;
        for (const Display &d : std::as_const(_displays)) {
            if (!only.isEmpty() && d.terminalId != only)
                continue;
            post(d, r.body, Json{{"seq", ++_seq}, {"kind", "raw"}, {"source", "control"}});
            ++sent;
        }
        return ok(Json{{"displays", sent}});
    }
    if (what == QLatin1String("scenario")) {
        const QString action = r.query.queryItemValue(QStringLiteral("action"));
        if (!_player)
            return bad(QStringLiteral("no scenario"));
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
        const int count = r.query.queryItemValue(QStringLiteral("count")).toInt();
        const int interval = r.query.queryItemValue(QStringLiteral("interval_ms")).toInt();
        if (count < 1 || count > 100000 || interval < 1)
            return bad(QStringLiteral("count 1..100000 and interval_ms >= 1"));
        startBurst(count, interval);
        return ok(Json{{"first_order_id", "lat-" + std::to_string(_burstIndex + 1)}});
    }
    if (what == QLatin1String("code")) {
        issueCode();
        return ok(Json{{"code", str(_code)}});
    }
    respond(detail(404, QStringLiteral("unknown control call")));
}

// ---------------------------------------------------------------- publishing

PosimBackend::Json PosimBackend::publishContext(const Json &contextIn, std::optional<QDateTime> createdAt, const QString &source)
{
    Json context = contextIn;
    if (!context.contains("terminalId"))
        context["terminalId"] = str(_posTerminalId);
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

void PosimBackend::post(const Display &display, const QByteArray &body, Json info)
{
    const QString queue = display.terminalId + QLatin1Char('-') + display.component;
    const quint64 ticket = _nextTicket++;
    info["queue"] = str(queue);
    info["posted_ms"] = QDateTime::currentMSecsSinceEpoch();
    _pendingPublishes.insert(ticket, PendingPublish{info});
    QMetaObject::invokeMethod(_publisher.data(), [p = _publisher.data(), queue, body, ticket] { p->publish(queue, body, ticket); }, Qt::QueuedConnection);
}

void PosimBackend::startBurst(int count, int intervalMs)
{
    _resumeAfterBurst = _player && !_player->isPaused();
    if (_player)
        _player->pause();
    _burstLeft = count;
    _burstTimer.start(intervalMs);
    say(QStringLiteral("burst of %1 contexts every %2 ms").arg(count).arg(intervalMs));
}
