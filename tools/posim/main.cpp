// posim: the POS side and its backend services on one machine, for the demo
// and the end-to-end tests. See README.md next to this file.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "posim_backend.h"
#include "posim_settings.h"
#include "scenario_player.h"

namespace {
// This type is the one a handler may write portably; volatile makes the timer's check read it
// afresh each time.
volatile std::sig_atomic_t signalled = 0;

void onSignal(int) { signalled = 1; }

// Ctrl-C and TERM end the event loop, so the broker connection closes politely.
// The handler only sets a flag (all a handler may portably do), which the loop
// looks at ten times a second.
void quitOnSignals(QCoreApplication &app)
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Owned by the application, so it needs no delete. A signal that arrives before the event loop
    // runs is not lost: the flag stays set and the first tick sees it.
    auto *watch = new QTimer(&app);
    QObject::connect(watch, &QTimer::timeout, &app, [] {
        if (signalled)
            QCoreApplication::quit();
    });
    watch->start(100);
}

// Prints the reason to stderr and returns 2, so that main can report and leave in one statement.
// It does not exit by itself.
int fail(const QString &message)
{
    std::fprintf(stderr, "posim: %s\n", message.toUtf8().constData());
    return 2;
}
} // namespace

// Checks options, secrets and scenario before the backend is built, so a bad command line ends
// with status 2 before anything is served.
int main(int argc, char *argv[])
{
    // Pictures are drawn with QPainter, which needs a GUI application but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable above has to
    // be set first.
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("posim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "POS and backend simulator. Secrets (oauth_password, broker accounts, settings_pin, log_store_credential, "
        "sentry_key) come from --settings or POSIM_<KEY> variables; the broker also from DALVI_BROKER_*."));
    parser.addHelpOption();
    // Defaults are given as text and go through the same parsing and checks as typed values.
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("HTTP port on 127.0.0.1 (0: a free one)."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption settingsOpt(QStringLiteral("settings"), QStringLiteral("INI file with secrets and broker settings."), QStringLiteral("file"));
    // The folder macro must expand to a string literal, since it is joined with the file name at
    // compile time.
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
    // Handles --help and unknown options by printing a message and ending the process, so the code
    // below sees only a command line that parsed.
    parser.process(app);

    PosimSettings settings;
    bool ok = false;
    const int port = parser.value(portOpt).toInt(&ok);
    // Text that is no integer clears ok. The range is checked before the narrowing below, where
    // 70000 would silently become 4464.
    if (!ok || port < 0 || port > 65535)
        return fail(QStringLiteral("--port must be 0..65535"));
    settings.port = quint16(port);
    settings.scenarioPath = parser.value(scenarioOpt);
    settings.loop = !parser.isSet(noLoopOpt);
    settings.speed = parser.value(speedOpt).toDouble(&ok);
    // Zero is refused along with negative numbers and text that does not parse.
    if (!ok || settings.speed <= 0)
        return fail(QStringLiteral("--speed must be a positive number"));
    settings.code = parser.value(codeOpt);
    settings.codeTtlSec = parser.value(codeTtlOpt).toInt(&ok);
    // Both "0" and "10m" end here: the first is below one second, the second is not a plain
    // integer.
    if (!ok || settings.codeTtlSec < 1)
        return fail(QStringLiteral("--code-ttl must be a positive number of seconds"));
    settings.tokenTtlSec = parser.value(tokenTtlOpt).toInt(&ok);
    if (!ok || settings.tokenTtlSec < 1)
        return fail(QStringLiteral("--token-ttl must be a positive number of seconds"));
    settings.outDir = parser.value(outOpt);
    settings.readyFile = parser.value(readyOpt);
    settings.posTerminalId = parser.value(posTidOpt);
    // Collects every occurrence of the option, in command-line order; the list is empty when none
    // is given.
    settings.displayTerminalIds = parser.values(displayOpt);
    settings.quiet = parser.isSet(quietOpt);
    settings.testHooks = parser.isSet(testHooksOpt);
    // Secrets are not accepted as option values. The problems come back as a list, so one run
    // reports them all, joined by semicolons.
    const QStringList problems = settings.loadSecrets(parser.value(settingsOpt));
    if (!problems.isEmpty())
        return fail(problems.join(QStringLiteral("; ")));

    // Declared outside the try block because the backend needs it afterwards.
    PosimBackend::Json scenario;
    try {
        // Loading reports failure by exception; it is turned into the same one-line message and
        // exit status as a bad option.
        scenario = ScenarioPlayer::load(settings.scenarioPath);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }

    // Installed only now: until here the default action of a signal ends the process at once, and
    // there is no broker connection to close yet.
    quitOnSignals(app);
    // Declared after app and therefore destroyed before it, so the backend's timers and thread are
    // torn down while the application object still exists.
    PosimBackend backend(settings, scenario);
    QString error;
    // A failed start returns before the event loop is entered; error then holds the reason.
    if (!backend.start(error))
        return fail(error);
    // Blocks until something quits the loop; the signal watcher's quit gives status 0.
    const int status = app.exec();
    std::fprintf(stdout, "posim: stopped\n");
    return status;
}
