/*
 * Answers HTTPS requests on loopback from a table of canned replies. One catch-all handler looks
 * the path up when a request arrives, so replies can be added before or after start(), and it logs
 * each request for the test to read. start() works in a fixed order: openssl writes a key and
 * certificate, both are loaded and given to the server, the certificate joins the process's
 * default trust, and the port is bound last.
 */
#include "support/local_tls_server.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerResponder>
#include "support/host_command.h"
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

LocalTlsServer::LocalTlsServer()
{
    _server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        // path() leaves out the query, so a request for /a?x=1 finds the reply stored under /a.
        const QString path = request.url().path();
        // Logged before the lookup, so requests that end in 404 are recorded too.
        _requests.append({path, request.value("Authorization")});
        auto it = _replies.constFind(path);
        if (it == _replies.constEnd()) {
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        responder.write(it->body, "application/json", QHttpServerResponder::StatusCode(it->status));
    });
}

bool LocalTlsServer::start()
{
    if (!QSslSocket::supportsSsl()) {
        _error = QStringLiteral("no TLS backend");
        return false;
    }
    const QString key = _dir.filePath(QStringLiteral("key.pem")), cert = _dir.filePath(QStringLiteral("cert.pem"));
    // The host's openssl (a Windows test asks the Linux side to run it).
    const HostCommandResult made = hostCommand(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert}, {}, 30000);
    if (made.exitCode != 0) {
        _error = QStringLiteral("openssl failed: ") + made.output;
        return false;
    }
    QFile keyFile(key), certFile(cert);
    keyFile.open(QIODevice::ReadOnly);
    certFile.open(QIODevice::ReadOnly);
    const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
    const QSslKey privateKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || privateKey.isNull()) {
        _error = QStringLiteral("unreadable certificate or key");
        return false;
    }
    _server.sslSetup(certificate, privateKey);
    // Starts from a copy of the default, so the CAs already in it stay.
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusted);
    // Port 0 lets the system pick a free one; listen() returns the port it bound, or 0 on failure.
    _port = _server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    if (_port == 0) {
        _error = QStringLiteral("no port");
        return false;
    }
    return true;
}

QString LocalTlsServer::url(const QString &path, const QString &scheme) const
{
    return scheme + QStringLiteral("://127.0.0.1:%1").arg(_port) + path;
}
