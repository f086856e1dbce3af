/*
 * A key-value store held in memory and mirrored to an INI file. init() loads the file on the
 * shared storage thread, and until it has finished, reads and writes throw. Afterwards reads are
 * answered from _values, while a write changes _values and queues a PendingWrite that
 * drainWrites() applies on that same thread. putString() seals the text of secret keys before it
 * reaches write(), and getStringNullable() unseals it on each read, so memory holds the sealed
 * form too.
 */
#include "support/tools/tools_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <map>
#include <stdexcept>
#include <vector>

#include "support/async/on_worker.h"
#include "support/libs/logger/logger.h"

namespace {
// Marks a sealed text. A secret key whose stored text lacks this prefix reads as absent, so clear
// text found there is not returned.
const QString sealedPrefix = QStringLiteral("sealed:");

void storageLog(const QString &message)
{
    if (Logger *logger = currentLogger())
        logger->info(QStringLiteral("ToolsStorage"), message);
}

// One thread for every store of the process: writes and loads run in the order
// they were asked, so a store opened after a write reads it back.
QThreadPool &storageThread()
{
    static QThreadPool *pool = newLastingThread();
    return *pool;
}

// Errors found on the writer are logged from the main loop, where the logger lives.
void logOnMainLoop(const QString &message)
{
    // Without an application object there is no loop to post to, and the message is dropped.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [message] { logE(message); }, Qt::QueuedConnection);
}

struct PendingWrite {
    QString path;
    QString key;
    QVariant value; // invalid: remove the key
};

// Writes asked while the writer is busy go to the file together, with one flush to disk.
struct WriteQueue {
    QMutex mutex;
    std::vector<PendingWrite> pending;
    bool drainQueued = false;
};

WriteQueue &writeQueue()
{
    static WriteQueue queue;
    return queue;
}

void drainWrites()
{
    std::vector<PendingWrite> batch;
    {
        // The lock covers only the swap, so callers of queueWrite() do not wait for the disk.
        // Clearing drainQueued in the same locked section makes a write that arrives later start a
        // drain of its own.
        QMutexLocker lock(&writeQueue().mutex);
        batch.swap(writeQueue().pending);
        writeQueue().drainQueued = false;
    }
    // One QSettings per path, edited in the order of the batch, so the last write to a key wins:
    // setting it to 1, then to 2, leaves 2 in the file.
    std::map<QString, std::unique_ptr<QSettings>> files;
    for (const PendingWrite &w : batch) {
        auto &file = files[w.path];
        if (!file)
            file = std::make_unique<QSettings>(w.path, QSettings::IniFormat);
        if (w.value.isValid())
            file->setValue(w.key, w.value);
        else
            file->remove(w.key);
    }
    for (auto &[path, file] : files) {
        // Changes are written out here, so the status is read only afterwards.
        file->sync();
        if (file->status() == QSettings::AccessError)
            logOnMainLoop(QStringLiteral("Хранилище не записано file[%1]").arg(path));
    }
}

void queueWrite(PendingWrite write)
{
    QMutexLocker lock(&writeQueue().mutex);
    writeQueue().pending.push_back(std::move(write));
    // Only the first write of a burst starts a task; three writes made before the drain runs share
    // one.
    if (!writeQueue().drainQueued) {
        writeQueue().drainQueued = true;
        storageThread().start(drainWrites);
    }
}

struct Loaded {
    QHash<QString, QVariant> values;
    bool formatError = false;
};

// Outside the coroutine: GCC 12 destroys a lambda temporary of a co_await expression twice.
QFuture<Loaded> loadOnStorageThread(const QString &path)
{
    return onWorker(
        [path] {
            Loaded result;
            const QSettings file(path, QSettings::IniFormat);
            // An error does not stop the load: the keys that could be read are still copied, and
            // init() logs the problem.
            result.formatError = file.status() != QSettings::NoError;
            for (const QString &key : file.allKeys())
                if (!key.isEmpty()) // a hand-edited line without a name
                    result.values.insert(key, file.value(key));
            return result;
        },
        &storageThread());
}
} // namespace

const QStringList &ToolsStorage::secretKeys()
{
    static const QStringList keys{QStringLiteral("ServiceAuth.keyStorageAuthData"),
                                  QStringLiteral("ServiceTerminals.keyStorage"),
                                  QStringLiteral("ServiceVarnelAdapter.keyDebugSecret")};
    return keys;
}

ToolsStorage::ToolsStorage(QString folder) : _folder(std::move(folder)) {}

ToolsStorage::~ToolsStorage()
{
    // A store that never became ready has queued nothing, since write() throws until then.
    if (_ready)
        flush();
}

QCoro::Task<> ToolsStorage::init()
{
    if (_ready)
        co_return;
    if (_folder.isEmpty())
        _folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(_folder);
    _protected = std::make_unique<ProtectedData>(_folder);
    const QString path = _folder + QStringLiteral("/storage.ini");
    auto loading = loadOnStorageThread(path);
    Loaded loaded = co_await std::move(loading);
    // Two overlapping calls can both pass the first check and load the file. The first to resume
    // publishes its values; the second must stop here, or it would replace writes made in between
    // with the older file contents.
    if (_ready) // a second init() ran meanwhile
        co_return;
    _path = path;
    _values = std::move(loaded.values);
    _ready = true;
    if (loaded.formatError)
        logE(QStringLiteral("Хранилище прочитано с ошибкой, нечитаемые строки пропущены file[%1]").arg(filePath()));
}

void ToolsStorage::flush()
{
    QSemaphore done;
    // The storage thread runs its tasks in order, so this one runs after every drain started
    // earlier. The reference to done stays valid because acquire() waits for the release. Calling
    // flush() from the storage thread itself would block forever.
    storageThread().start([&done] { done.release(); });
    done.acquire();
}

const QVariant &ToolsStorage::raw(const QString &key) const
{
    if (!_ready)
        throw std::logic_error("ToolsStorage used before init()");
    // Static because the function returns a reference. A reference to a found value lasts only
    // until _values next changes.
    static const QVariant absent;
    const auto it = _values.constFind(key);
    return it == _values.constEnd() ? absent : *it;
}

void ToolsStorage::write(const QString &key, const QVariant &value)
{
    if (!_ready)
        throw std::logic_error("ToolsStorage used before init()");
    if (value.isValid())
        _values.insert(key, value);
    else
        _values.remove(key);
    // Memory was updated above, so a read straight after this call sees the new value even while
    // the file still holds the old one.
    queueWrite({_path, key, value});
}

bool ToolsStorage::isSecret(const QString &key) { return secretKeys().contains(key); }

QString ToolsStorage::shown(const QString &key, const std::optional<QString> &value)
{
    if (!value)
        return QStringLiteral("null");
    return isSecret(key) ? mask : *value;
}

std::optional<QString> ToolsStorage::getStringNullable(const QString &key)
{
    const QVariant &stored = raw(key);
    std::optional<QString> value;
    if (stored.isValid()) {
        value = stored.toString();
        if (isSecret(key)) {
            const QString text = *value;
            // Stays empty unless unsealing succeeds, so a missing prefix and a failed unprotect()
            // both end as an absent value with an error in the log.
            value.reset();
            if (text.startsWith(sealedPrefix)) {
                if (auto plain = _protected->unprotect(QByteArray::fromBase64(text.mid(sealedPrefix.size()).toLatin1())))
                    value = QString::fromUtf8(*plain);
            }
            if (!value)
                logE(QStringLiteral("Защищённое значение не расшифровано и считается отсутствующим key[%1]").arg(key));
        }
    }
    storageLog(QStringLiteral("getString[%1][%2]").arg(key, shown(key, value)));
    return value;
}

// Absent and empty look the same here; callers that must tell them apart need getStringNullable().
QString ToolsStorage::getString(const QString &key) { return getStringNullable(key).value_or(QString()); }

void ToolsStorage::putString(const QString &key, const QString &value)
{
    storageLog(QStringLiteral("putString[%1][%2]").arg(key, shown(key, value)));
    if (!isSecret(key)) {
        write(key, value);
        return;
    }
    // An empty result stands for failure. Before init() there is no _protected either, and the
    // write() below then throws.
    const QByteArray sealed = _protected ? _protected->protect(value.toUtf8()) : QByteArray();
    if (sealed.isEmpty()) {
        // Never fall back to the clear text: the secret is simply not kept.
        logE(QStringLiteral("Защита данных недоступна, значение не сохранено key[%1]").arg(key));
        // Removing the key also drops a previously sealed value, so an old secret does not remain
        // after a failed update.
        write(key, QVariant());
        return;
    }
    write(key, sealedPrefix + QString::fromLatin1(sealed.toBase64()));
}

bool ToolsStorage::getBool(const QString &key, bool withLogs)
{
    // Right after putBool() this is a real boolean, after a reload a text; toString() brings both
    // to "true" or "false". An absent key, or another text such as "1", gives false.
    const QVariant &stored = raw(key);
    // Stored booleans read back from the INI file as texts.
    const bool value = stored.isValid() && stored.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    if (withLogs)
        storageLog(QStringLiteral("getString[%1][%2]").arg(key, stored.isValid() ? (value ? "true" : "false") : "null"));
    return value;
}

void ToolsStorage::putBool(const QString &key, bool value)
{
    storageLog(QStringLiteral("putString[%1][%2]").arg(key, value ? "true" : "false"));
    write(key, value);
}

void ToolsStorage::remove(const QString &key)
{
    write(key, QVariant());
    storageLog(QStringLiteral("remove[%1]").arg(key));
}
