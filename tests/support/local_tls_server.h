#pragma once
// An HTTPS server on 127.0.0.1 for one test: a fresh self-signed certificate
// for that address, trusted by this process only, and canned answers by path.
// Production code keeps verifying certificates; it simply trusts this one.
#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QString>
#include <QTemporaryDir>

struct LocalReply {
    int status = 200;
    QByteArray body;
};

struct LocalRequest {
    QString path;
    QByteArray authorization;
};

class LocalTlsServer {
public:
    LocalTlsServer();
    // False (with the reason in error()) when no certificate could be made or no port bound.
    bool start();
    QString error() const { return _error; }
    quint16 port() const { return _port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(_port); }
    QString url(const QString &path, const QString &scheme = QStringLiteral("https")) const;

    // Unknown paths answer 404.
    void reply(const QString &path, LocalReply answer) { _replies.insert(path, std::move(answer)); }
    const QList<LocalRequest> &requests() const { return _requests; }

private:
    QTemporaryDir _dir;
    QHttpServer _server;
    quint16 _port = 0;
    QString _error;
    QHash<QString, LocalReply> _replies;
    QList<LocalRequest> _requests;
};
