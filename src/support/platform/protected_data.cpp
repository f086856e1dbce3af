/*
 * Seals and opens secrets for the current user. On Windows both calls go straight to DPAPI and no
 * key is kept here. Elsewhere ensureKey first loads or creates the key file and caches its bytes,
 * then libsodium's secretbox encrypts and authenticates. A sealed value is laid out as nonce,
 * authentication tag, ciphertext, and unprotect relies on that order.
 */
#include "support/platform/protected_data.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dpapi.h>
#else
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

ProtectedData::ProtectedData(QString keyFolder) : _keyFolder(std::move(keyFolder)) {}

#ifdef Q_OS_WIN

bool ProtectedData::ensureKey(bool) { return true; }

QByteArray ProtectedData::protect(const QByteArray &plain)
{
    DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return {};
    QByteArray sealed(reinterpret_cast<const char *>(out.pbData), int(out.cbData));
    // DPAPI allocates the output; once copied into the byte array, the buffer must go back through
    // LocalFree.
    LocalFree(out.pbData);
    return sealed;
}

std::optional<QByteArray> ProtectedData::unprotect(const QByteArray &sealed)
{
    DATA_BLOB in{DWORD(sealed.size()), reinterpret_cast<BYTE *>(const_cast<char *>(sealed.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray plain(reinterpret_cast<const char *>(out.pbData), int(out.cbData));
    LocalFree(out.pbData);
    return plain;
}

#else

bool ProtectedData::ensureKey(bool create)
{
    if (!_key.isEmpty())
        return true;
    if (sodium_init() < 0)
        return false;
    const QString path = _keyFolder + QStringLiteral("/storage.key");
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray key = existing.readAll();
        if (key.size() == crypto_secretbox_KEYBYTES) {
            _key = key;
            return true;
        }
        return false; // a damaged key must not be replaced: it would orphan stored secrets silently
    }
    // Unsealing passes create as false: a fresh key could not open anything sealed earlier, so a
    // missing file means failure there.
    if (!create || !QDir().mkpath(_keyFolder))
        return false;
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    // Created with owner-only rights from the start, never widened later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    // O_EXCL makes the open fail if the file exists after all, so a key already there is not
    // overwritten.
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    ::close(fd);
    if (!ok)
        return false;
    // Cached only after the whole key was written, so nothing is sealed with a key the file did
    // not take.
    _key = key;
    return true;
}

QByteArray ProtectedData::protect(const QByteArray &plain)
{
    if (!ensureKey(true))
        return {};
    // 24 bytes of nonce and 16 of tag come before the text, so 5 plain bytes give 45.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // Each value needs its own nonce, since reuse under one key would break secrecy; it may be
    // stored in the clear.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()), nonce, reinterpret_cast<const unsigned char *>(_key.constData()));
    return sealed;
}

std::optional<QByteArray> ProtectedData::unprotect(const QByteArray &sealed)
{
    // Checked before the subtraction below, which would go negative for a shorter value; exactly
    // 40 bytes is a sealed empty text.
    if (sealed.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) || !ensureKey(false))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char *>(_key.constData()))
        != 0)
        return std::nullopt;
    return plain;
}

#endif
