/*
 * Loads pictures into the network image item from a local HTTP server and checks its status, its
 * failed signal and the size of the picture it ends up with. Each test gets a new environment with
 * a new image cache, and requests travel from the item through that cache to the server. Most
 * checks wait in the event loop; the one for a picture already held in the cache must pass without
 * waiting.
 */
#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

#include "support/fake_http_server.h"
#include "support/di/service_registry.h"
#include "support/images/image_cache.h"
#include "support/test_env.h"
#include "ui/controls/widget_network_image.h"

namespace {
// Encodes a plain picture of the given size. Tests tell pictures apart by their size alone, so the
// colour does not matter.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
// The cache's limit for one file. The "too large" row exceeds it by 1024 bytes.
constexpr qint64 maxFileBytes = 1024 * 1024;
} // namespace

class TestNetworkImage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> _env;

private slots:
    // Pictures come through the shared cache, fresh for every test.
    void init()
    {
        _env = std::make_unique<TestEnv>(false);
        ImageCacheSettings settings;
        // The cache folder lies inside the environment's own folder, so no test finds pictures
        // stored by another.
        settings.folder = _env->folder() + QStringLiteral("/images");
        settings.maxFileBytes = maxFileBytes;
        _env->reg().registerSingleton<ImageCache>(std::make_shared<ImageCache>(settings));
    }
    // Qt Test calls init() and cleanup() around each data row as well, so rows do not share a
    // cache either.
    void cleanup() { _env.reset(); }

    // The failing rows cover three causes: an error status, a 200 answer that is no picture, and a
    // body over the size limit.
    void loads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ready");
        QTest::newRow("picture") << "/ok.png" << true;
        QTest::newRow("not found") << "/missing.png" << false;
        QTest::newRow("not a picture") << "/text" << false;
        QTest::newRow("too large") << "/huge" << false;
    }
    void loads()
    {
        QFETCH(QString, path);
        QFETCH(bool, ready);
        FakeHttpServer server;
        server.handler = [](const RecordedRequest &r) {
            FakeAnswer a;
            a.contentType = "image/png";
            if (r.path == "/ok.png")
                a.body = pngBytes(QSize(40, 20));
            else if (r.path == "/text")
                a = FakeAnswer::text(200, "hello");
            else if (r.path == "/huge")
                a.body = QByteArray(maxFileBytes + 1024, 'x');
            else
                a = FakeAnswer::text(404, "no");
            return a;
        };
        WidgetNetworkImage image;
        QSignalSpy failed(&image, &WidgetNetworkImage::failed);
        image.setSource(server.baseUrl() + path);
        // The answer can arrive only through the event loop, so right after setSource() the status
        // has to be Loading.
        QCOMPARE(image.status(), WidgetNetworkImage::Loading);
        QTRY_VERIFY(image.status() != WidgetNetworkImage::Loading);
        QCOMPARE(image.status() == WidgetNetworkImage::Ready, ready);
        // A failure must be signalled exactly once, and a success not at all.
        QCOMPARE(failed.count(), ready ? 0 : 1);
        if (ready)
            QCOMPARE(image.image().size(), QSize(40, 20));
    }

    // Only http(s): any other address fails without a request and without waiting.
    void otherSchemesNeverFetched_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("resource") << "qrc:/assets/basic/image_promo.png";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        QTest::newRow("no host") << "http:///x.png";
    }
    void otherSchemesNeverFetched()
    {
        QFETCH(QString, source);
        WidgetNetworkImage image;
        QSignalSpy failed(&image, &WidgetNetworkImage::failed);
        image.setSource(source);
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(image.status(), WidgetNetworkImage::Error);
        QVERIFY(image.image().isNull());
    }

    void emptySourceIsNothing()
    {
        WidgetNetworkImage image;
        QSignalSpy failed(&image, &WidgetNetworkImage::failed);
        image.setSource(QString());
        QCOMPARE(image.status(), WidgetNetworkImage::Null);
        // Gives a late failure signal a chance to arrive before it is ruled out.
        QTest::qWait(10);
        QCOMPARE(failed.count(), 0);
    }

    // A picture the cache holds decoded (a preloaded one) is shown at once: a page or a card appearing
    // never shows what lies under it first.
    void heldPictureShownAtOnce()
    {
        FakeHttpServer server;
        server.handler = [](const RecordedRequest &) {
            FakeAnswer a;
            a.contentType = "image/png";
            a.body = pngBytes(QSize(40, 20));
            return a;
        };
        const QString url = server.baseUrl() + "/held.png";
        // Fills the cache first; waitFor() runs the event loop until the picture is there.
        QCOMPARE(QCoro::waitFor(service<ImageCache>().getImage(url)).size(), QSize(40, 20));
        WidgetNetworkImage image;
        image.setSize(QSizeF(20, 10));
        image.setSource(url);
        // Checked without waiting on purpose: Ready has to be set within setSource() itself.
        QCOMPARE(image.status(), WidgetNetworkImage::Ready);
        QCOMPARE(image.image().size(), QSize(40, 20));
        // The one request is the preload, so the item caused none of its own.
        QCOMPARE(server.requests.size(), 1);
    }

    void newSourceDropsTheOldAnswer()
    {
        FakeHttpServer server;
        server.handler = [](const RecordedRequest &r) {
            FakeAnswer a;
            a.contentType = "image/png";
            a.body = pngBytes(r.path == "/slow.png" ? QSize(10, 10) : QSize(30, 30));
            // The first picture is held back by 300 ms, so its answer comes after the second
            // one's.
            a.delayMs = r.path == "/slow.png" ? 300 : 0;
            return a;
        };
        WidgetNetworkImage image;
        image.setSource(server.baseUrl() + "/slow.png");
        image.setSource(server.baseUrl() + "/fast.png");
        QTRY_COMPARE(image.status(), WidgetNetworkImage::Ready);
        // 400 ms outlast the delay of the slow answer. Had it been applied, the size would now be
        // 10 by 10.
        QTest::qWait(400);
        QCOMPARE(image.image().size(), QSize(30, 30));
    }
};

// Unlike the service tests this one works with a visual item, so it gets the full application
// object.
QTEST_MAIN(TestNetworkImage)
#include "test_network_image.moc"
