#include <QGuiApplication>
#include <QPointer>
#include <QQuickImageResponse>
#include <QTest>

#include "support/main_loop.h"
#include "ui/controls/cached_image_provider.h"

// The engine deletes an image response only after it has finished, so every
// response must finish once, whether it loaded, failed or was cancelled.
class TestCachedImageProvider : public QObject {
    Q_OBJECT

    struct Seen {
        int finished = 0;
        QString error;
        bool hadTexture = false;
    };
    // What the engine does with a response: read it once it has finished, then delete it.
    static QPointer<QQuickImageResponse> request(CachedImageProvider &provider, const QString &address, Seen &seen)
    {
        QQuickImageResponse *response = provider.requestImageResponse(
            CachedImageProvider::source(CachedImageProvider::cachedName, address).section(QLatin1Char('/'), 3), QSize(40, 40));
        QObject::connect(response, &QQuickImageResponse::finished, response, [response, &seen] {
            ++seen.finished;
            seen.error = response->errorString();
            seen.hadTexture = response->textureFactory() != nullptr;
            response->deleteLater();
        });
        return response;
    }

private slots:
    void everyResponseFinishesOnce_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("error");
        QTest::newRow("cancelled before it started") << "https://cdn.example/a.png" << true << "Cancelled";
        QTest::newRow("no address") << "" << false << "No picture address";
    }
    void everyResponseFinishesOnce()
    {
        QFETCH(QString, address);
        QFETCH(bool, cancel);
        QFETCH(QString, error);
        CachedImageProvider provider(CachedImageProvider::Kind::cached);
        Seen seen;
        QPointer<QQuickImageResponse> response = request(provider, address, seen);
        if (cancel)
            response->cancel();
        QVERIFY(waitUntil([&] { return response.isNull(); }, 5000)); // finished, so the engine let it go
        spinFor(20);
        QCOMPARE(seen.finished, 1);
        QCOMPARE(seen.error, error);
        QVERIFY(!seen.hadTexture);
    }
};

QTEST_MAIN(TestCachedImageProvider)
#include "test_cached_image_provider.moc"
