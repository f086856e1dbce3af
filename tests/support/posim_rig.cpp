/*
 * Drives a posim child process over HTTP. start() launches it with a ready file path, polls until
 * that file exists and takes the base URL from it; get(), send(), control(), state() and token()
 * build on that URL, so they need a successful start() first. They all end in request(), which
 * blocks its caller in a nested event loop, so other timers and slots of the thread can run
 * meanwhile. The child's output gathers in _output and is added to start()'s error text.
 */
#include "support/posim_rig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include "support/child_process.h"

// An empty or malformed body gives a null value instead of an exception, so check for null before
// reading fields.
nlohmann::ordered_json HttpAnswer::json() const
{
    try {
        return nlohmann::ordered_json::parse(body.toStdString());
    } catch (const nlohmann::ordered_json::exception &) {
        return nlohmann::ordered_json();
    }
}

QString PosimRig::executable() { return QStringLiteral(DALVI_POSIM_EXECUTABLE); }

HttpAnswer PosimRig::request(QNetworkAccessManager &nam, const QByteArray &method, const QString &url, const QByteArray &body,
                             const Headers &headers, int timeoutMs)
{
    QNetworkRequest req{QUrl(url)};
    req.setTransferTimeout(timeoutMs);
    bool hasType = false;
    for (const auto &[name, value] : headers) {
        req.setRawHeader(name, value);
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!hasType && !body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A backstop: the transfer timeout restarts when data moves, so a trickling reply could
    // outlast it. With the default 10000 ms this timer fires after 11 s. The loop is its context,
    // so a timer left over is dropped with the loop.
    QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
    // A quit() sent before exec() would be lost, so an already finished reply must skip the loop.
    if (!reply->isFinished())
        loop.exec();
    HttpAnswer answer;
    if (!reply->isFinished()) {
        reply->abort();
        answer.error = QStringLiteral("timeout");
    } else {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        // An HTTP error such as 404 keeps its status and body and leaves error empty.
        if (answer.status == 0)
            answer.error = reply->errorString();
    }
    reply->deleteLater();
    return answer;
}

PosimRig::PosimRig()
{
    _process.setProcessChannelMode(QProcess::MergedChannels);
    endWithThisProcess(_process);
    QObject::connect(&_process, &QProcess::readyRead, &_process, [this] { _output += _process.readAll(); });
}

PosimRig::~PosimRig() { stop(); }

bool PosimRig::start(const QStringList &args, const QMap<QString, QString> &env, QString *error)
{
    // Leaves the child as it is: after a failed wait it may run on until stop() or the destructor
    // ends it.
    auto failWith = [&](const QString &why) {
        if (error)
            *error = why + QStringLiteral("\n") + output();
        return false;
    };
    const QString readyFile = _dir.filePath(QStringLiteral("ready.json"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    _process.setProcessEnvironment(environment);
    _process.start(executable(), QStringList{QStringLiteral("--out"), outDir(), QStringLiteral("--ready-file"), readyFile} + args);
    if (!_process.waitForStarted(10000))
        return failWith(QStringLiteral("posim did not start: %1").arg(_process.errorString()));
    const QDeadlineTimer deadline(20000);
    // waitForReadyRead() doubles as the pause between checks and keeps the child's output flowing.
    // A child that dies ends the wait early instead of after the full 20 s.
    while (!QFile::exists(readyFile)) {
        if (_process.state() != QProcess::Running)
            return failWith(QStringLiteral("posim ended early"));
        if (deadline.hasExpired())
            return failWith(QStringLiteral("posim did not become ready"));
        _process.waitForReadyRead(50);
        QCoreApplication::processEvents();
    }
    _baseUrl = QString::fromStdString(ready().value("base_url", std::string()));
    if (_baseUrl.isEmpty())
        return failWith(QStringLiteral("ready file without base_url"));
    return true;
}

void PosimRig::stop()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    // Asks first, for up to 10 s, then kills and waits up to 5 s more, so the call can block for
    // about 15 s.
    _process.terminate();
    if (!_process.waitForFinished(10000)) {
        _process.kill();
        _process.waitForFinished(5000);
    }
    _output += _process.readAll();
}

PosimRig::Json PosimRig::ready() const
{
    QFile file(_dir.filePath(QStringLiteral("ready.json")));
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    try {
        return Json::parse(file.readAll().toStdString());
    } catch (const Json::exception &) {
        return Json();
    }
}

QString PosimRig::output()
{
    if (_process.state() == QProcess::Running)
        _output += _process.readAll();
    return QString::fromUtf8(_output);
}

HttpAnswer PosimRig::get(const QString &path, const Headers &headers, int timeoutMs)
{
    return request(_nam, "GET", _baseUrl + path, {}, headers, timeoutMs);
}

HttpAnswer PosimRig::send(const QByteArray &method, const QString &path, const QByteArray &body, const Headers &headers, int timeoutMs)
{
    return request(_nam, method, _baseUrl + path, body, headers, timeoutMs);
}

HttpAnswer PosimRig::control(const QString &path, const Json &body)
{
    return send("POST", QStringLiteral("/_control/") + path, QByteArray::fromStdString(body.dump()));
}

PosimRig::Json PosimRig::state() { return get(QStringLiteral("/_control/state")).json(); }

QString PosimRig::token(const QString &password)
{
    // The password is percent-encoded so that characters like & cannot split the form: a&b is sent
    // as a%26b.
    const QByteArray form = "grant_type=password&client_id=services-cli&username=dalvi-app&password=" + QUrl::toPercentEncoding(password);
    const HttpAnswer a = send("POST", QStringLiteral("/realms/master/protocol/openid-connect/token"), form,
                              {{"Content-Type", "application/x-www-form-urlencoded"}});
    return a.status == 200 ? QString::fromStdString(a.json().value("access_token", std::string())) : QString();
}
