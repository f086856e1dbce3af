#pragma once
// Network pictures for QML through the shared image cache. "image://cached/<id>"
// loads any picture (promotions, idle view, avatars); "image://dish/<id>" loads
// dish pictures through the dish image service, which also takes their colour.
// The id is the picture's address in base64url, so no address character is
// misread as part of the image URL. Work starts on the main loop (where the
// cache and its network live); decoding and scaling run on the thread pool.
#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <atomic>

class QQmlEngine;

// The answer to one picture request, finished from the loading task. The
// engine may cancel it while the picture is still on its way; the task then
// finishes it anyway, since the engine frees a response only once finished.
class CachedImageResponse : public QQuickImageResponse {
public:
    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return _error; }
    void cancel() override { _cancelled = true; }

    void complete(QImage image, QString error);
    bool cancelled() const { return _cancelled; }

private:
    QImage _image;
    QString _error;
    std::atomic_bool _cancelled{false};
};

class CachedImageProvider : public QQuickAsyncImageProvider {
public:
    enum class Kind { cached, dish };
    static inline const QString cachedName = QStringLiteral("cached");
    static inline const QString dishName = QStringLiteral("dish");

    explicit CachedImageProvider(Kind kind) : _kind(kind) {}

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // "image://<provider>/<id>" for an address; "" for an empty address.
    static QString source(const QString &provider, const QString &address);
    static QString addressOf(const QString &id);
    // Adds both providers to an engine once; prepareViewEngine calls it for every engine.
    static void install(QQmlEngine *engine);

private:
    Kind _kind;
};

// For views: the image URL of a network picture through the shared cache.
class CachedImageSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString of(const QString &address) const { return CachedImageProvider::source(CachedImageProvider::cachedName, address); }
    Q_INVOKABLE QString dish(const QString &address) const { return CachedImageProvider::source(CachedImageProvider::dishName, address); }
};
