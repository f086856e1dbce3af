// posim: the POS side and its backend services on one machine, for the demo
// and the end-to-end tests. See README.md next to this file.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

#include "posim_backend.h"
#include "posim_settings.h"
#include "scenario_player.h"

namespace {
// File scope because a signal handler receives no context pointer: onSignal writes to end 1 and
// the notifier in quitOnSignals reads end 0. Both stay -1 until the socket pair exists.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls, allocation and locks are forbidden. The one byte sent by
// write(), which is async-signal-safe, moves the real work into the event loop.
void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &b, 1);
}

// Ctrl-C and TERM end the event loop, so the broker connection closes politely.
void quitOnSignals(QCoreApplication &app)
{
    // The pair must exist before sigaction below, or an early signal would write to descriptor -1.
    // If it cannot be created, no handler is installed and the signals keep their previous action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // Parented to app, which deletes it. Its callback runs from the event loop, where quit() may
    // be called.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char b;
        // The byte has to be consumed: the notifier fires for as long as the socket is readable.
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &b, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Lets system calls interrupted by the signal resume where the system supports it, rather than
    // fail with EINTR in code that does not expect it.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// Returns the exit status as well as printing, so main can leave with one statement. Bad options,
// an unreadable scenario and a failed start all end with status 2.
int fail(const QString &message)
{
    std::fprintf(stderr, "posim: %s\n", message.toUtf8().constData());
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    // Pictures are drawn with QPainter, which needs a GUI application but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen inside this constructor, so the variable has to be set before
    // it.
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("posim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "POS and backend simulator. Secrets (oauth_password, broker accounts, settings_pin, log_store_credential, "
        "sentry_key) come from --settings or POSIM_<KEY> variables; the broker also from DALVI_BROKER_*."));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("HTTP port on 127.0.0.1 (0: a free one)."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption settingsOpt(QStringLiteral("settings"), QStringLiteral("INI file with secrets and broker settings."), QStringLiteral("file"));
    const QCommandLineOption scenarioOpt(QStringLiteral("scenario"), QStringLiteral("Scenario JSON file."), QStringLiteral("file"),
                                         QStringLiteral(POSIM_SCENARIO_DIR "/restaurant_ru.json"));
    const QCommandLineOption noLoopOpt(QStringLiteral("no-loop"), QStringLiteral("Play the scenario once."));
    const QCommandLineOption speedOpt(QStringLiteral("speed"), QStringLiteral("Scenario speed factor."), QStringLiteral("x"), QStringLiteral("1"));
    const QCommandLineOption codeOpt(QStringLiteral("code"), QStringLiteral("First pairing code (default random)."), QStringLiteral("code"));
    const QCommandLineOption codeTtlOpt(QStringLiteral("code-ttl"), QStringLiteral("Pairing code lifetime in seconds."), QStringLiteral("s"), QStringLiteral("600"));
    const QCommandLineOption tokenTtlOpt(QStringLiteral("token-ttl"), QStringLiteral("Access token lifetime in seconds."), QStringLiteral("s"), QStringLiteral("300"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Folder for log-store entries, error reports and the publish log."),
                                    QStringLiteral("dir"), QStringLiteral("posim-out"));
    const QCommandLineOption readyOpt(QStringLiteral("ready-file"), QStringLiteral("JSON file written once serving: port, code, payload."), QStringLiteral("file"));
    const QCommandLineOption posTidOpt(QStringLiteral("pos-terminal-id"), QStringLiteral("POS terminal id (default: the scenario's)."), QStringLiteral("id"));
    const QCommandLineOption displayOpt(QStringLiteral("display-terminal-id"),
                                        QStringLiteral("A display to publish to before it connects (repeatable)."), QStringLiteral("id"));
    const QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("Print only errors."));
    const QCommandLineOption testHooksOpt(QStringLiteral("test-hooks"),
                                          QStringLiteral("Offer GET /_control/secrets (every token issued), for leak checks in tests."));
    parser.addOptions({portOpt, settingsOpt, scenarioOpt, noLoopOpt, speedOpt, codeOpt, codeTtlOpt, tokenTtlOpt, outOpt, readyOpt, posTidOpt,
                       displayOpt, quietOpt, testHooksOpt});
    // On --help or an unknown option this call prints its text and ends the process itself, so the
    // code below sees only a well-formed command line.
    parser.process(app);

    PosimSettings settings;
    bool ok = false;
    // toInt returns 0 for text that is not a number, and 0 is also a valid port, so only `ok`
    // tells "abc" from "0". The flag is reused for each number below and must be tested before the
    // next conversion overwrites it.
    const int port = parser.value(portOpt).toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return fail(QStringLiteral("--port must be 0..65535"));
    // The range check above makes this narrowing lossless, since 65535 is the largest quint16.
    settings.port = quint16(port);
    settings.scenarioPath = parser.value(scenarioOpt);
    settings.loop = !parser.isSet(noLoopOpt);
    settings.speed = parser.value(speedOpt).toDouble(&ok);
    if (!ok || settings.speed <= 0)
        return fail(QStringLiteral("--speed must be a positive number"));
    settings.code = parser.value(codeOpt);
    settings.codeTtlSec = parser.value(codeTtlOpt).toInt(&ok);
    if (!ok || settings.codeTtlSec < 1)
        return fail(QStringLiteral("--code-ttl must be a positive number of seconds"));
    settings.tokenTtlSec = parser.value(tokenTtlOpt).toInt(&ok);
    if (!ok || settings.tokenTtlSec < 1)
        return fail(QStringLiteral("--token-ttl must be a positive number of seconds"));
    settings.outDir = parser.value(outOpt);
    settings.readyFile = parser.value(readyOpt);
    settings.posTerminalId = parser.value(posTidOpt);
    // values() keeps each occurrence of the repeatable option, where value() would give only the
    // last one.
    settings.displayTerminalIds = parser.values(displayOpt);
    settings.quiet = parser.isSet(quietOpt);
    settings.testHooks = parser.isSet(testHooksOpt);
    // Problems come back as a list and are joined into one message, so a user can correct several
    // settings after a single run.
    const QStringList problems = settings.loadSecrets(parser.value(settingsOpt));
    if (!problems.isEmpty())
        return fail(problems.join(QStringLiteral("; ")));

    // Declared outside the try block because the backend needs it later. A load failure arrives as
    // an exception and is turned into the same message and status as a bad option.
    PosimBackend::Json scenario;
    try {
        scenario = ScenarioPlayer::load(settings.scenarioPath);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }

    // Installed before the backend starts, so a signal that arrives during start-up is not lost:
    // its byte waits in the socket until the event loop reads it.
    quitOnSignals(app);
    // Declared after app and therefore destroyed before it, while the application object still
    // exists.
    PosimBackend backend(settings, scenario);
    QString error;
    if (!backend.start(error))
        return fail(error);
    // Blocks until quit() is called. A stop by signal goes through quit(), which makes the status
    // 0.
    const int status = app.exec();
    std::fprintf(stdout, "posim: stopped\n");
    return status;
}
