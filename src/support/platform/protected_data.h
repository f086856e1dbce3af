#pragma once
// The platform's per-user data protection: DPAPI on Windows, elsewhere a
// secret-key box with a key file readable only by its owner.
#include <QByteArray>
#include <QString>
#include <optional>

class ProtectedData {
public:
    // keyFolder holds the key file where the platform needs one.
    explicit ProtectedData(QString keyFolder);
    // Empty when the platform facility is unavailable; the caller must not store the value then.
    QByteArray protect(const QByteArray &plain);
    // None when the value cannot be decrypted (tampered, other user, lost key).
    std::optional<QByteArray> unprotect(const QByteArray &sealed);

private:
    bool ensureKey(bool create);
    QString _keyFolder;
    QByteArray _key;
};
