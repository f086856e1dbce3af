/*
 * Runs a broker, the simulator and the display program as one system and gathers what the display
 * prints and stores. E2eStack::start() goes in a fixed order, because each step needs values from
 * the one before: the broker's address, then a vhost with its account, then the simulator that is
 * told both, then a settings file built from the simulator's base URL. startDisplay() reads that
 * file, so it comes last. Failures come back as false with a text in *error, and nothing is undone
 * on the spot: the destructors take down whatever did start.
 */
#include "support/e2e_stack.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include "support/child_process.h"
#include "support/host_command.h"

namespace {
QString randomText(int length, const QString &alphabet)
{
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
    return out;
}

// Holds no I, O, l, 0 or 1, which are easily mistaken for one another when read from a log.
const QString kAlnum = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");

// Gives an empty text for a file that cannot be opened, so callers cannot tell that from an empty
// file.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Narrowed to the owner before the text goes in: the display's settings hold passwords.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(text) == text.size();
}
} // namespace

// ---------------------------------------------------------------- BrokerNode

BrokerNode::~BrokerNode()
{
    // Only a node this object started is stopped, never the shared one. The temporary folder still
    // exists here, as members are destroyed after this body, and run() needs its path.
    if (_privateDir && _startedHere)
        stop();
}

// Both pointers may be null. *output is filled on failure too, while *error is written only then.
bool BrokerNode::run(const QStringList &args, QString *output, QString *error, int timeoutMs)
{
    HostEnvironment env{{QStringLiteral("BUILD_DIR"), QStringLiteral(DALVI_BINARY_DIR)}};
    if (_privateDir)
        env.insert(QStringLiteral("DALVI_BROKER_DIR"), _privateDir->path());
    const HostCommandResult r = hostCommand(QStringLiteral(DALVI_SOURCE_DIR "/scripts/broker"), args, env, timeoutMs);
    if (output)
        *output = r.output;
    if (r.exitCode != 0) {
        // hostCommand() reports a time-out as exit code -1 with "(timed out)" at the end of the
        // output, so the suffix is what sets it apart from other failures.
        if (error)
            *error = r.output.endsWith(QLatin1String("(timed out)"))
                         ? QStringLiteral("scripts/broker %1: timed out").arg(args.join(QLatin1Char(' ')))
                         : QStringLiteral("scripts/broker %1 failed: %2").arg(args.join(QLatin1Char(' ')), r.output);
        return false;
    }
    return true;
}

bool BrokerNode::start(bool privateNode, QString *error)
{
    if (!privateNode) {
        // The shared node of scripts/test: never started or stopped here.
        for (const char *key : {"DALVI_BROKER_HOST", "DALVI_BROKER_PORT", "DALVI_BROKER_USER", "DALVI_BROKER_PASSWORD"})
            _env.insert(QString::fromLatin1(key), qEnvironmentVariable(key));
        if (port().isEmpty() || adminUser().isEmpty()) {
            if (error)
                *error = QStringLiteral("no shared broker (DALVI_BROKER_* unset)");
            return false;
        }
        return true;
    }
    // Short path: the node keeps socket and pid files in it.
    _privateDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/e2e-broker-XXXXXX"));
    // run() hands the private folder to the script, so _privateDir has to be set before this first
    // command.
    if (!run({QStringLiteral("start")}, nullptr, error))
        return false;
    // Set before the environment is read, so that a failure further down still has the destructor
    // stop the node.
    _startedHere = true;
    QString text;
    if (!run({QStringLiteral("env")}, &text, error))
        return false;
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        // The output has standard error merged in, so other lines can stand between the exports.
        if (!line.startsWith(QLatin1String("export ")))
            continue;
        // For example, export DALVI_BROKER_PORT='5673' loses its first 7 characters, the "=" is
        // then at 17, and the quoted value of 6 characters becomes 5673. This relies on the
        // closing quote being the last character of the line.
        line = line.mid(7);
        const int eq = line.indexOf(QLatin1Char('='));
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char('"'))))
            value = value.mid(1, value.size() - 2);
        _env.insert(line.left(eq), value);
    }
    if (port().isEmpty() || adminUser().isEmpty()) {
        if (error)
            *error = QStringLiteral("scripts/broker env gave no port or account");
        return false;
    }
    return true;
}

// For a private node: with the shared one the command would go out without DALVI_BROKER_DIR.
// _startedHere stays true, so the destructor sends another stop, whose result it ignores.
bool BrokerNode::stop(QString *error) { return run({QStringLiteral("stop")}, nullptr, error); }

// Does not start again when the stop failed. _env is not read anew, so the port and account must
// be the same after the restart.
bool BrokerNode::restart(QString *error) { return stop(error) && run({QStringLiteral("start")}, nullptr, error); }

bool BrokerNode::addVhost(const QString &vhost, const QString &user, const QString &password, QString *error)
{
    return run({QStringLiteral("setup"), vhost, user, password}, nullptr, error);
}

// Failure is ignored: E2eStack's destructor calls this even when the vhost was never made.
void BrokerNode::removeVhost(const QString &vhost) { run({QStringLiteral("ctl"), QStringLiteral("delete_vhost"), vhost}, nullptr, nullptr); }

bool BrokerNode::closeConnections(const QString &vhost, QString *error)
{
    return run({QStringLiteral("close-connections"), vhost}, nullptr, error);
}

// ---------------------------------------------------------------- DisplayProcess

DisplayProcess::~DisplayProcess() { stop(5000); }

QString DisplayProcess::executable() { return QStringLiteral(DALVI_DISPLAY_EXECUTABLE); }

bool DisplayProcess::start(const QString &home, const QString &settingsFile, const QStringList &args, QString *error)
{
    // Saves what an earlier display printed, since its QProcess is replaced below and unread
    // output would go with it. Call stop() first: destroying a QProcess that still runs kills the
    // program.
    collect();
    const QDir dir(home);
    for (const char *sub : {"data", "config", "documents"})
        dir.mkpath(QString::fromLatin1(sub));
    // On Linux, Qt looks up the documents folder in this file under XDG_CONFIG_HOME, so the
    // display's documents stay inside home.
    writeFile(dir.filePath(QStringLiteral("config/user-dirs.dirs")),
              "XDG_DOCUMENTS_DIR=\"" + dir.filePath(QStringLiteral("documents")).toUtf8() + "\"\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // The cache lies outside home, so displays with different homes share it.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QStringLiteral(DALVI_BINARY_DIR "/tests/e2e-cache"));
    env.insert(QStringLiteral("DALVI_SETTINGS"), settingsFile);
    env.insert(QStringLiteral("DALVI_LOG_STDOUT"), QStringLiteral("1"));
    // With these two, Qt needs neither a display server nor a graphics card.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    _process = std::make_unique<QProcess>();
    _process->setProcessEnvironment(env);
    _process->setProcessChannelMode(QProcess::MergedChannels);
    endWithThisProcess(*_process);
    _process->start(executable(), args);
    // Tells only that the program was launched. Whether it is ready shows in its output, through
    // waitForLine().
    if (!_process->waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("display did not start: %1").arg(_process->errorString());
        return false;
    }
    return true;
}

// True also for a display that never started or had already crashed, and whatever the exit code:
// false means only that it had to be killed.
bool DisplayProcess::stop(int timeoutMs)
{
    if (!isRunning()) {
        collect();
        return true;
    }
    askToEnd(*_process);
    const bool clean = _process->waitForFinished(timeoutMs);
    if (!clean) {
        _process->kill();
        _process->waitForFinished(5000);
    }
    collect();
    return clean;
}

// Moves whole lines to _lines and keeps the rest for the next call: "ab\ncd" followed by "ef\n"
// gives "ab" and "cdef". A last line without a newline stays in _partial, where find() does not
// see it.
void DisplayProcess::collect()
{
    if (!_process)
        return;
    _partial += _process->readAll();
    int nl;
    while ((nl = _partial.indexOf('\n')) >= 0) {
        // Decoded only once the line is whole, so a UTF-8 character split between two reads is not
        // damaged.
        _lines << QString::fromUtf8(_partial.left(nl));
        _partial.remove(0, nl + 1);
    }
}

QStringList DisplayProcess::lines()
{
    collect();
    return _lines;
}

int DisplayProcess::find(const QString &needle, int from)
{
    collect();
    for (int i = std::max(0, from); i < _lines.size(); ++i)
        if (_lines[i].contains(needle))
            return i;
    return -1;
}

// Looks before it checks the time, so a time-out of 0 still searches once and a line that arrives
// in the last round is found. A display that has ended does not cut the wait short. To look for a
// later match, pass the last index plus one as from.
int DisplayProcess::waitForLine(const QString &needle, int timeoutMs, int from)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int at = find(needle, from);
        if (at >= 0)
            return at;
        if (deadline.hasExpired())
            return -1;
        if (isRunning())
            _process->waitForReadyRead(50);
        // waitForReadyRead() does not run the event loop, so timers and sockets in the test
        // process get their turn here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QString DisplayProcess::tail(int count)
{
    const QStringList all = lines();
    return all.mid(std::max(0, int(all.size()) - count)).join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- E2eStack

E2eStack::E2eStack()
{
    // A tag per stack keeps the vhosts and accounts of tests that share a node apart.
    const QString tag = randomText(8, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));
    _vhost = QStringLiteral("e2e-") + tag;
    _displayUser = QStringLiteral("display-") + tag;
    _displayPassword = randomText(22, kAlnum);
    // Printable and awkward for form encoding, like the real one.
    _oauthPassword = randomText(6, kAlnum) + QStringLiteral("+&%=") + randomText(8, kAlnum);
    // The upper bound is exclusive: 1000 to 9999, so there are four digits and no leading zero.
    _pin = QString::number(QRandomGenerator::global()->bounded(1000, 10000));
    _logCredential = QStringLiteral("e2e-logs:") + randomText(19, kAlnum);
    _sentryKey = randomText(32, QStringLiteral("0123456789abcdef"));
}

E2eStack::~E2eStack()
{
    // The display goes first, while its servers still answer, and the vhost last, after both its
    // users. A private node is stopped later still, by the destructor of _broker, and _dir,
    // declared first, is removed at the very end.
    _display.stop(10000);
    _posim.stop();
    _broker.removeVhost(_vhost);
}

bool E2eStack::start(bool privateBroker, const QStringList &posimArgs, QString *error)
{
    if (!_broker.start(privateBroker, error))
        return false;
    if (!_broker.addVhost(_vhost, _displayUser, _displayPassword, error))
        return false;
    // The simulator gets the same random values that the display's settings receive below; the two
    // must agree for the display to be let in.
    const QMap<QString, QString> env{
        {QStringLiteral("POSIM_OAUTH_PASSWORD"), _oauthPassword},
        {QStringLiteral("POSIM_BROKER_HOST"), _broker.host()},
        {QStringLiteral("POSIM_BROKER_PORT"), _broker.port()},
        {QStringLiteral("POSIM_BROKER_VHOST"), _vhost},
        {QStringLiteral("POSIM_BROKER_ADMIN_USER"), _broker.adminUser()},
        {QStringLiteral("POSIM_BROKER_ADMIN_PASSWORD"), _broker.adminPassword()},
        {QStringLiteral("POSIM_DISPLAY_BROKER_USER"), _displayUser},
        {QStringLiteral("POSIM_DISPLAY_BROKER_PASSWORD"), _displayPassword},
        {QStringLiteral("POSIM_SETTINGS_PIN"), _pin},
        {QStringLiteral("POSIM_LOG_STORE_CREDENTIAL"), _logCredential},
        {QStringLiteral("POSIM_SENTRY_KEY"), _sentryKey},
    };
    if (!_posim.start(QStringList{QStringLiteral("--test-hooks")} + posimArgs, env, error))
        return false;
    if (_posim.control(QStringLiteral("scenario?action=pause")).status != 200) {
        if (error)
            *error = QStringLiteral("cannot pause the scenario");
        return false;
    }
    const QString base = _posim.baseUrl();
    const QByteArray settings = QStringLiteral("auth_base_url=%1\npayloads_base_url=%1\nterminals_base_url=%1\n"
                                               "oauth_realm=master\noauth_user=dalvi-app\noauth_password=%2\n"
                                               "sentry_dsn=http://%3@%4/1\nlog_store_url=%1\nlog_store_credential=%5\n"
                                               "default_settings_pin=%6\n")
                                    .arg(base, _oauthPassword, _sentryKey, base.mid(base.indexOf(QLatin1String("//")) + 2), _logCredential,
                                         _pin)
                                    .toUtf8();
    if (!writeFile(settingsFile(), settings)) {
        if (error)
            *error = QStringLiteral("cannot write the display's settings");
        return false;
    }
    return true;
}

// Uses the same home and settings file each time, so a restarted display finds what the earlier
// one stored.
bool E2eStack::startDisplay(bool withPayload, QString *error)
{
    QStringList args;
    if (withPayload)
        args << QString::fromStdString(_posim.ready()["payload"].dump());
    return _display.start(displayHome(), settingsFile(), args, error);
}

// Lists secrets also in the forms they take on the wire: percent-encoded, where "+&%=" becomes
// "%2B%26%25%3D", and Base64, as in a Basic authorization header. The PIN is not among them;
// settingsPin() gives it.
QStringList E2eStack::secrets()
{
    QStringList all{_oauthPassword,
                    QString::fromLatin1(QUrl::toPercentEncoding(_oauthPassword)),
                    _displayPassword,
                    _broker.adminPassword(),
                    _logCredential,
                    QString::fromLatin1(_logCredential.toUtf8().toBase64()),
                    _sentryKey};
    // Asked for at each call, so call this after the last token a test causes to be issued.
    const PosimRig::Json issued = _posim.get(QStringLiteral("/_control/secrets")).json();
    for (const auto &t : issued.value("tokens", PosimRig::Json::array()))
        all << QString::fromStdString(t.get<std::string>());
    // An empty entry would be "found" in any text that is searched for secrets.
    all.removeAll(QString());
    return all;
}

QString E2eStack::everythingLogged()
{
    QStringList parts{_display.lines().join(QLatin1Char('\n'))};
    // Its files too: the log file, and storage, where secrets must be sealed.
    QDirIterator files(displayHome(), {QStringLiteral("*.txt"), QStringLiteral("*.ini")}, QDir::Files, QDirIterator::Subdirectories);
    // The settings file holds the secrets in plain text, but it lies beside the display's home,
    // not in it, so this search does not pick it up.
    while (files.hasNext())
        parts << readFile(files.next());
    QDirIterator received(_posim.outDir(), QDir::Files, QDirIterator::Subdirectories);
    while (received.hasNext()) {
        const QString path = received.next();
        if (!path.endsWith(QLatin1String("published.jsonl"))) // what the simulator sent, not what the display wrote
            parts << readFile(path);
    }
    return parts.join(QLatin1Char('\n'));
}
