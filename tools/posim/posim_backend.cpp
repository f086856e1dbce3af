/*
 * Brings the simulator up and carries HTTP requests to their handlers. start() prepares pictures,
 * files and the publisher, then listens, issues a pairing code and runs the scenario, whose steps
 * are published to the displays. A request goes through handle(), dispatch() and route(), which
 * picks the handler by the name endpointOf() gives the path. Answers travel back through a
 * callback that handle() wraps, so that they can be logged, delayed or withheld. The handlers
 * share the fault switches, counters, tokens and current code as members.
 */
#include "posim_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

#include "picture_factory.h"
#include "posim_common.h"

using namespace posim;

namespace {
// Component given to each display from the settings; state() reports a queue as terminal id, dash
// and component.
const QString kComponentKey = QStringLiteral("dalvi-app");
} // namespace

// Prepares members only; files, network and scenario wait for start(). Both arguments are moved
// from, so the body reads _settings and _scenario instead.
PosimBackend::PosimBackend(PosimSettings settings, Json scenario, QObject *parent)
    : QObject(parent)
    , _settings(std::move(settings))
    , _scenario(std::move(scenario))
{
    _pairing = _scenario.value("pairing", Json::object());
    // The settings win over the scenario, and with neither a random id is made, which then differs
    // from run to run.
    _posTerminalId = _settings.posTerminalId;
    if (_posTerminalId.isEmpty())
        _posTerminalId = qstr(_pairing, "terminal_id");
    if (_posTerminalId.isEmpty())
        _posTerminalId = uuid();
    _componentName = qstr(_pairing, "component_name", QStringLiteral("dv-plugin"));
    _context = Json{{"terminalId", str(_posTerminalId)}};

    _terminalConfig = Json::object();
    _terminalConfig["session_timeout_minutes"] = _settings.sessionTimeoutMinutes;
    // Without a PIN the key is left out altogether instead of being sent empty.
    if (!_settings.settingsPin.isEmpty())
        _terminalConfig["settings_pin"] = str(_settings.settingsPin);

    // The size is read before the append, so displays are numbered from 1: three ids give 1, 2 and
    // 3.
    for (const QString &tid : std::as_const(_settings.displayTerminalIds))
        _displays.append(Display{tid, kComponentKey, int(_displays.size()) + 1, 0, Json::array()});

    // Single shot is enough because issueCode() starts the timer again, so each expiry leads to a
    // new code.
    _codeTimer.setSingleShot(true);
    connect(&_codeTimer, &QTimer::timeout, this, [this] {
        say(QStringLiteral("pairing code %1 expired").arg(_code));
        issueCode();
    });
    _burstTimer.setSingleShot(false);
    connect(&_burstTimer, &QTimer::timeout, this, &PosimBackend::onBurstTick);
}

// The thread must have ended before its QThread member is destroyed: quit() ends its event loop
// and wait() blocks until it is done. Both return at once if the thread never ran.
PosimBackend::~PosimBackend()
{
    _amqpThread.quit();
    _amqpThread.wait();
}

QString PosimBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

// Flushed after each line so that a script reading through a pipe sees it at once and not when a
// buffer fills.
void PosimBackend::say(const QString &line) const
{
    if (_settings.quiet)
        return;
    std::fprintf(stdout, "posim: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Whatever a request or a scenario step may need is set up before the server listens and the
// player starts. On false, error holds the reason.
bool PosimBackend::start(QString &error)
{
    _pictures = PictureFactory::renderAll(_scenario.value("pictures", Json::object()));

    QDir out(_settings.outDir);
    // mkpath(".") creates the output folder itself, with its parents; folders that already exist
    // count as success.
    if (!out.mkpath(QStringLiteral(".")) || !out.mkpath(QStringLiteral("reports"))) {
        error = QStringLiteral("cannot create output folder %1").arg(_settings.outDir);
        return false;
    }
    _reportsDir = out.filePath(QStringLiteral("reports"));
    _logsFile.setFileName(out.filePath(QStringLiteral("log_store.txt")));
    _reportsFile.setFileName(out.filePath(QStringLiteral("error_reports.txt")));
    _publishedFile.setFileName(out.filePath(QStringLiteral("published.jsonl")));
    // Append mode keeps the lines of earlier runs. The files stay open as members for later
    // writing.
    for (QFile *f : {&_logsFile, &_reportsFile, &_publishedFile}) {
        if (!f->open(QIODevice::Append | QIODevice::Text)) {
            error = QStringLiteral("cannot write %1: %2").arg(f->fileName(), f->errorString());
            return false;
        }
    }

    // Both control calls and scenario steps publish, so this comes before either can occur.
    startPublisher();

    _server = std::make_unique<PosimHttpServer>([this](const PosimRequest &r, PosimRespond respond) { handle(r, std::move(respond)); });
    // The returned port, not the configured one, is used in every address from here on; 0 means
    // that listening failed.
    _port = _server->listen(QHostAddress::LocalHost, _settings.port);
    if (_port == 0) {
        error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(_settings.port);
        return false;
    }

    // Has to follow listen(): with _port set, this call also writes the ready file with a usable
    // address.
    issueCode();
    say(QStringLiteral("listening on %1 (token, payloads, terminals, log store, error reports, pictures, /_control)").arg(baseUrl()));
    say(QStringLiteral("POS terminal %1, broker %2:%3 vhost %4").arg(_posTerminalId, _settings.brokerAdmin.host)
            .arg(_settings.brokerAdmin.port).arg(_settings.brokerAdmin.vhost));
    say(QStringLiteral("pairing payload %1").arg(QString::fromStdString(payloadJson().dump())));

    // The variables are set and the signals connected before _player->start(), so even a first
    // step that fires at once finds them in place.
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

// Called again for every new code. QSaveFile puts the content in a temporary file and swaps it in
// on commit(), so a reader sees the old content or the new, never half of it.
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
    // Written after the two files above, so a script that waits for the first ready file finds the
    // payload and the code already there.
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

// The flush pushes the line out of QFile's buffer, so whoever follows the file while the simulator
// runs sees it without waiting for the close.
void PosimBackend::appendLine(QFile &file, const QByteArray &line)
{
    file.write(line);
    file.write("\n");
    file.flush();
}

// ---------------------------------------------------------------- requests

QString PosimBackend::endpointOf(const PosimRequest &r) const
{
    // The returned name is also the key for the fault switches, the prefix of the "_requests"
    // counter and what route() compares, so a rename must be made in all of them. The size tests
    // guard the handlers, which index segments without checking: api, v1, payload, 123456 has
    // four, and onPayload() reads the last.
    const QStringList &s = r.segments;
    if (s.size() == 5 && s[0] == QLatin1String("realms") && s[2] == QLatin1String("protocol") && s[3] == QLatin1String("openid-connect")
        && s[4] == QLatin1String("token"))
        return QStringLiteral("token");
    if (s.size() == 4 && s[0] == QLatin1String("api") && s[1] == QLatin1String("v1") && s[2] == QLatin1String("payload"))
        return QStringLiteral("payload");
    // Segments 3 and 5 are left open here. A last segment other than connect or tasks falls
    // through the tests below and ends as "unknown".
    if (s.size() == 7 && s[0] == QLatin1String("api") && s[1] == QLatin1String("v1") && s[2] == QLatin1String("terminals")
        && s[4] == QLatin1String("components")) {
        if (s[6] == QLatin1String("connect"))
            return QStringLiteral("connect");
        if (s[6] == QLatin1String("tasks"))
            return QStringLiteral("tasks");
    }
    // Further segments after "push" are accepted too, unlike in the exact matches around it.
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
    // Counted before any fault is applied, so requests that get no answer are included.
    ++_counters[endpoint + QStringLiteral("_requests")];
    // Every answer is logged with its time; the path may carry the pairing
    // code or terminal ids, never a credential.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    const QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    // The answer may come after handle() has returned, so the lambda holds its own copies and a
    // shared timer instead of references to the request.
    PosimRespond logged = [this, respond, timer, line, endpoint](const PosimReply &reply) {
        if (endpoint != QLatin1String("pictures") && endpoint != QLatin1String("control"))
            say(QStringLiteral("%1 -> %2 (%3 ms)").arg(line).arg(reply.status).arg(timer->elapsed()));
        respond(reply);
    };

    // Control calls are exempt from both faults; otherwise silencing "all" would also shut out the
    // call that lifts it.
    if (endpoint != QLatin1String("control")) {
        if (_faults.silent.contains(endpoint) || _faults.silent.contains(QStringLiteral("all"))) {
            say(QStringLiteral("%1 -> no answer (silent)").arg(line));
            return; // the client waits until it gives up
        }
        // The longer delay wins and the two are not added: 200 ms for the endpoint and 500 ms for
        // "all" give 500 ms. An absent entry counts as 0.
        const int slow = std::max(_faults.slowMs.value(endpoint), _faults.slowMs.value(QStringLiteral("all")));
        if (slow > 0) {
            // The request is judged now, answered later: a slow network, not a slow decision.
            auto held = std::make_shared<std::optional<PosimReply>>();
            // Set once the delay is over. Timer and handler may finish in either order, and the
            // later of the two sends the answer; both lambdas share these two values because they
            // outlive this call.
            auto due = std::make_shared<bool>(false);
            // Started before the dispatch, so the delay counts from the arrival of the request.
            // With this as context object, the timer does nothing once the backend is gone.
            QTimer::singleShot(slow, this, [held, due, logged] {
                *due = true;
                if (*held)
                    logged(**held);
            });
            // With a 300 ms delay, an answer ready after 5 ms is held and leaves at 300 ms, while
            // one ready after 450 ms leaves at once.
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
        // Only exceptions thrown while the handler runs are caught here, such as those of the JSON
        // library when value() meets the wrong type; a callback that runs later is outside this
        // try.
        route(endpoint, request, respond);
    } catch (const std::exception &e) {
        say(QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(request.method), request.path, QString::fromUtf8(e.what())));
        respond(PosimReply::json(400, Json{{"detail", std::string("bad request: ") + e.what()}}));
    }
}

// The names must match those of endpointOf(). The last two branches serve "unknown": a path
// without segments gets a short text, which does as a sign of life, and the rest get 404.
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

void PosimBackend::onPicture(const PosimRequest &r, const PosimRespond &respond)
{
    if (r.method != "GET" && r.method != "HEAD")
        return respond(detail(405, QStringLiteral("Method Not Allowed")));
    // Pictures are looked up by name in memory; no path reaches the disk.
    const auto it = _pictures.constFind(r.segments[1]);
    if (it == _pictures.cend())
        return respond(detail(404, QStringLiteral("Not Found")));
    PosimReply reply = PosimReply::bytes(200, "image/png", it.value());
    // The pictures are drawn once in start(), so a client may keep its copy for an hour.
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
    respond(reply);
}
