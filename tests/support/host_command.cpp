/*
 * Runs a program to its end under a time limit: directly through QProcess or, in a Windows build,
 * by sending one line of JSON over TCP and reading one line back. The blocking and the coroutine
 * form share the helpers that build the request and read the answer, so a change to the protocol
 * reaches both. A result starts with exit code -1 and keeps it until a real exit code is known;
 * until then its output gives the reason.
 */
#include "support/host_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <qcoro/qcoroiodevice.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcoroabstractsocket.h>

namespace {
#if defined(Q_OS_WIN)
// A constant instead of #if around the code, so both ways are compiled on every platform.
constexpr bool throughBridge = true;
#else
constexpr bool throughBridge = false;
#endif

// Entries in extra replace inherited variables of the same name.
QProcessEnvironment processEnvironment(const HostEnvironment &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Sends only the extra variables, not this process's whole environment.
QByteArray request(const QString &program, const QStringList &args, const HostEnvironment &env, int timeoutMs)
{
    QJsonObject vars;
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        vars.insert(it.key(), it.value());
    const QJsonObject r{{QStringLiteral("program"), program},
                        {QStringLiteral("args"), QJsonArray::fromStringList(args)},
                        {QStringLiteral("env"), vars},
                        {QStringLiteral("timeout_ms"), timeoutMs},
                        // Where this process's drives are, to turn its paths into the host's.
                        {QStringLiteral("wineprefix"), qEnvironmentVariable("WINEPREFIX")}};
    // Compact JSON holds no raw line break, since those in strings are escaped, so the newline
    // marks the end of the request.
    return QJsonDocument(r).toJson(QJsonDocument::Compact) + '\n';
}

HostCommandResult answer(const QByteArray &line, bool complete)
{
    HostCommandResult result;
    if (!complete) {
        result.output = QStringLiteral("(no answer from the host bridge)");
        return result;
    }
    const QJsonObject a = QJsonDocument::fromJson(line).object();
    // A line that is not a JSON object, or has no numeric exit_code, counts as -1.
    result.exitCode = a.value(QStringLiteral("exit_code")).toInt(-1);
    result.output = QString::fromUtf8(QByteArray::fromBase64(a.value(QStringLiteral("output")).toString().toLatin1()));
    return result;
}

bool bridgeAddress(QString &host, quint16 &port, HostCommandResult &failure)
{
    const QString address = qEnvironmentVariable("DALVI_HOST_BRIDGE");
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    host = address.left(colon);
    port = quint16(address.mid(colon + 1).toUInt());
    // Unset, the variable gives colon -1 and port 0; "host:4000" gives colon 4 and port 4000. An
    // empty host, with the colon at 0, is refused too.
    if (colon <= 0 || port == 0) {
        failure.output = QStringLiteral("DALVI_HOST_BRIDGE is not set (run the tests through scripts/windows test)");
        return false;
    }
    return true;
}
} // namespace

HostCommandResult hostCommand(const QString &program, const QStringList &args, const HostEnvironment &env, int timeoutMs)
{
    HostCommandResult result;
    if (throughBridge) {
        QString host;
        quint16 port = 0;
        if (!bridgeAddress(host, port, result))
            return result;
        QTcpSocket socket;
        socket.connectToHost(host, port);
        if (!socket.waitForConnected(10000)) {
            result.output = QStringLiteral("host bridge: ") + socket.errorString();
            return result;
        }
        // write() only fills a buffer; the data goes out during the waits below.
        socket.write(request(program, args, env, timeoutMs));
        // The bridge answers within the command's time-out; the margin covers the hop.
        while (!socket.canReadLine() && socket.waitForReadyRead(timeoutMs + 15000)) {
        }
        // If the connection closed or the wait ran out, this is a part of a line without its
        // newline, which answer() reports as no answer.
        const QByteArray line = socket.readLine();
        return answer(line, line.endsWith('\n'));
    }
    QProcess process;
    process.setProcessEnvironment(processEnvironment(env));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        // waitForFinished() also fails when the program could not be started; the state tells the
        // two apart and must be read before kill().
        result.output = process.state() == QProcess::NotRunning ? process.errorString() : QStringLiteral("(timed out)");
        process.kill();
        process.waitForFinished(5000);
        // Put in front, so that "(timed out)" stays at the end, where BrokerNode::run() looks for
        // it.
        result.output.prepend(QString::fromUtf8(process.readAll()));
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    // exitCode() means something only after a normal exit; a crash is reported as -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// Takes its arguments by value: the coroutine goes on after the caller's expression has ended,
// when references could dangle.
QCoro::Task<HostCommandResult> runHostCommand(QString program, QStringList args, HostEnvironment env, int timeoutMs)
{
    HostCommandResult result;
    if (throughBridge) {
        QString host;
        quint16 port = 0;
        if (!bridgeAddress(host, port, result))
            co_return result;
        QTcpSocket socket;
        socket.connectToHost(host, port);
        auto connecting = qCoro(socket).waitForConnected(10000);
        if (!co_await std::move(connecting)) {
            result.output = QStringLiteral("host bridge: ") + socket.errorString();
            co_return result;
        }
        socket.write(request(program, args, env, timeoutMs));
        // Checked before waiting, as one read can bring the whole line. The time-out starts anew
        // with each piece that arrives.
        while (!socket.canReadLine()) {
            auto reading = qCoro(socket).waitForReadyRead(timeoutMs + 15000);
            if (!co_await std::move(reading))
                break;
        }
        const QByteArray line = socket.readLine();
        co_return answer(line, line.endsWith('\n'));
    }
    QProcess process;
    process.setProcessEnvironment(processEnvironment(env));
    process.setProcessChannelMode(QProcess::MergedChannels);
    auto starting = qCoro(process).start(program, args);
    // A failed start is caught here, so a false result further down means a time-out.
    if (!co_await std::move(starting)) {
        result.output = process.errorString();
        co_return result;
    }
    auto finishing = qCoro(process).waitForFinished(timeoutMs);
    const bool finished = co_await std::move(finishing);
    result.output = QString::fromUtf8(process.readAll());
    if (!finished) {
        process.kill();
        // This wait blocks the event loop, for a second at most.
        process.waitForFinished(1000);
        result.output += QStringLiteral("\n(timed out)");
        co_return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return result;
}
