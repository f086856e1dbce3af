// The shared image cache and the dish image service against a local HTTP
// server that counts requests and records their headers.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "app/services/service_dish_images.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/fake_http_server.h"
#include "support/images/image_cache.h"
#include "support/task_wait.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

namespace {
// Encodes in memory, so the fake server sends real picture files and each test goes through actual
// decoding. PNG is lossless and keeps alpha, which is what lets the tests compare colours exactly.
QByteArray png(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// 3 x 2: top row grey, bottom-left red, bottom-middle green, bottom-right half-transparent blue.
QImage corners()
{
    // ARGB32 stores alpha unmultiplied, so the half-transparent blue reads back as (0, 0, 255,
    // 128). A premultiplied format would scale the channels and could round them.
    QImage image(3, 2, QImage::Format_ARGB32);
    // The grey of the top row is no expected colour in any test, so code that read the wrong row
    // would fail the comparison.
    image.fill(QColor(128, 128, 128));
    image.setPixelColor(0, 1, QColor(255, 0, 0));
    image.setPixelColor(1, 1, QColor(0, 255, 0));
    image.setPixelColor(2, 1, QColor(0, 0, 255, 128));
    return image;
}

// In a 1 x 1 picture the bottom-left and bottom-right pixels are the same one, the smallest case
// for both colour modes.
QImage onePixel(QColor c)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// Sets the body and type and leaves every other field at its FakeAnswer default; a test that needs
// a delay sets it on the returned value.
FakeAnswer picture(const QByteArray &bytes, const QByteArray &type = "image/png")
{
    FakeAnswer a;
    a.body = bytes;
    a.contentType = type;
    return a;
}

// The corners picture as a lossless WebP and a TIFF, made once with Qt's own
// writers: kept as files so the test reads them whether or not a writer is there.
QByteArray fixture(const QString &name)
{
    // DALVI_TEST_DATA has to expand to a string literal, because it is joined with "/" at compile
    // time.
    QFile file(QStringLiteral(DALVI_TEST_DATA "/") + name);
    // An unreadable file gives an empty array instead of an error here, so a missing fixture shows
    // up as a failed fetch in the webp and tiff rows.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs init() before and cleanup() after every test function and every data row, so no row
// sees the pictures, colours or request counts of another. init() leaves the cache unregistered: a
// test calls install() itself, after choosing its limits.
class TestDishImages : public QObject {
    Q_OBJECT

    std::unique_ptr<BrandingTestEnv> _env;
    std::unique_ptr<FakeHttpServer> _server;
    // Answers by request path. The server's handler looks here when a request arrives, so a test
    // may add or replace entries after init().
    QHash<QString, FakeAnswer> _answers;
    std::shared_ptr<EventBusSubscriber> _events;
    // Addresses from the image-loaded events in order of arrival; tests use its length to count
    // events.
    QStringList _loaded;

    // Registers the cache as a finished object and the dish service as a factory. Tests that need
    // small limits or a short timeout pass their own settings; the rest run with the defaults.
    void install(ImageCacheSettings settings = {})
    {
        // The default folder lies inside the test environment. Two tests build this same path
        // again, one to reopen the cache and one to add up the file sizes, so a change here must
        // be made there too.
        if (settings.folder.isEmpty())
            settings.folder = _env->env.folder() + QStringLiteral("/images");
        auto &r = _env->env.reg();
        r.registerSingleton<ImageCache>(std::make_shared<ImageCache>(settings));
        r.registerLazySingleton<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(); });
    }
    QString url(const QString &path) const { return _server->baseUrl() + path; }
    void setMode(const QString &mode) const { _env->setGeneralDesign(Json{{"background_dish", mode.toStdString()}}); }
    // Goes through the dish service, so the colour is worked out as well. Tests of the cache alone
    // call ImageCache::getImage() instead.
    Awaited<DishImageFile> fetch(const QString &path) { return awaitResult(service<ServiceDishImages>().getImageFile(url(path))); }

private slots:
    void init()
    {
        // The environment is built first because the event bus looked up below is a registered
        // service, and install() later uses the environment's registry and folder.
        _env = std::make_unique<BrandingTestEnv>();
        _server = std::make_unique<FakeHttpServer>();
        _answers.clear();
        // A path without an entry gets a 404, which is how the "missing" download row is produced.
        _server->handler = [this](const RecordedRequest &r) {
            return _answers.contains(r.path) ? _answers.value(r.path) : FakeAnswer::text(404, "missing");
        };
        _loaded.clear();
        _events = service<ToolsEventBus>().subscribe<EventDishImageLoaded>(
            [this](const EventDishImageLoaded &e) { _loaded << e.url; });
        _answers.insert(QStringLiteral("/corners.png"), picture(png(corners())));
        _answers.insert(QStringLiteral("/one.png"), picture(png(onePixel(QColor(10, 20, 30)))));
        _answers.insert(QStringLiteral("/corners.webp"), picture(fixture(QStringLiteral("dish_corners.webp")), "image/webp"));
        _answers.insert(QStringLiteral("/corners.tiff"), picture(fixture(QStringLiteral("dish_corners.tiff")), "image/tiff"));
    }
    void cleanup()
    {
        // Released in the reverse order of init(): the subscription, whose callback writes to
        // _loaded, then the server, then the environment with its services.
        _events.reset();
        _server.reset();
        _env.reset();
    }

    void colourOfOnePixel_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("left takes the bottom-left pixel") << "/corners.png" << "color_left" << QColor(255, 0, 0);
        // In the 3 x 2 picture this is x = 2, y = 1. Expecting 128 for alpha shows that the colour
        // is not flattened to opaque.
        QTest::newRow("right takes the bottom-right pixel, alpha kept")
            << "/corners.png" << "color_right" << QColor(0, 0, 255, 128);
        QTest::newRow("1x1 left") << "/one.png" << "color_left" << QColor(10, 20, 30);
        QTest::newRow("1x1 right is the same pixel") << "/one.png" << "color_right" << QColor(10, 20, 30);
        // Formats the requests accept beyond Qt's own decoders.
        QTest::newRow("webp left") << "/corners.webp" << "color_left" << QColor(255, 0, 0);
        QTest::newRow("webp right, alpha kept") << "/corners.webp" << "color_right" << QColor(0, 0, 255, 128);
        QTest::newRow("tiff left") << "/corners.tiff" << "color_left" << QColor(255, 0, 0);
        QTest::newRow("tiff right, alpha kept") << "/corners.tiff" << "color_right" << QColor(0, 0, 255, 128);
    }
    void colourOfOnePixel()
    {
        QFETCH(QString, path);
        QFETCH(QString, mode);
        QFETCH(QColor, expected);
        install();
        setMode(mode);
        QCOMPARE(service<ServiceDishImages>().getColor(url(path)), std::nullopt); // preset colour until fetched
        const auto result = fetch(path);
        QVERIFY2(!result.failed(), qPrintable(result.errorText()));
        // rgba() packs the colour into four 8-bit channels, so alpha takes part in the comparison
        // while QColor's internal representation does not.
        QCOMPARE(service<ServiceDishImages>().getColor(url(path))->rgba(), expected.rgba());
        QCOMPARE(_loaded, QStringList{url(path)});
    }

    // Both tasks are created before either is awaited, so the second caller asks while the first
    // download is still open and has to share it.
    void oneRequestAndOneEventForTwoCards()
    {
        install();
        setMode(QStringLiteral("color_left"));
        // Two cards with one address ask at the same time.
        auto first = service<ServiceDishImages>().getImageFile(url(QStringLiteral("/corners.png")));
        auto second = service<ServiceDishImages>().getImageFile(url(QStringLiteral("/corners.png")));
        const auto a = awaitResult(std::move(first));
        const auto b = awaitResult(std::move(second));
        QVERIFY(!a.failed() && !b.failed());
        QCOMPARE(_server->requests.size(), 1);
        // The header is compared byte for byte, so changing the order of the types fails the test
        // as surely as dropping one.
        QCOMPARE(_server->requests[0].header("Accept"),
                 QByteArray("image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp"));
        QCOMPARE(_loaded.size(), 1);
        // Back to zero after both callers are served: a finished download must not stay listed as
        // running.
        QCOMPARE(service<ServiceDishImages>().fetchesInFlight(), 0);
    }

    // Follows one picture through three modes: red under color_left, no colour right after the
    // switch, half-transparent blue after the next fetch, and no colour again under default.
    void switchingModeClearsColours()
    {
        install();
        setMode(QStringLiteral("color_left"));
        QVERIFY(!fetch(QStringLiteral("/corners.png")).failed());
        const QString address = url(QStringLiteral("/corners.png"));
        QCOMPARE(service<ServiceDishImages>().getColor(address)->rgba(), QColor(255, 0, 0).rgba());

        setMode(QStringLiteral("color_right"));
        QCOMPARE(service<ServiceDishImages>().getColor(address), std::nullopt);
        // The count shows that the old colours are really dropped, not just hidden by the new
        // mode.
        QCOMPARE(service<ServiceDishImages>().colorCount(), 0);
        QVERIFY(!fetch(QStringLiteral("/corners.png")).failed());
        QCOMPARE(service<ServiceDishImages>().getColor(address)->rgba(), QColor(0, 0, 255, 128).rgba());
        QCOMPARE(_server->requests.size(), 1); // the second mode read the cached picture
        QCOMPARE(_loaded.size(), 2);           // one event per mode

        setMode(QStringLiteral("default"));
        QCOMPARE(service<ServiceDishImages>().getColor(address), std::nullopt);
    }

    // A mode that is itself a colour applies without any picture: the empty address gets it too,
    // no colour is stored per address, and a fetch raises no event.
    void colourValueTintsEveryCard()
    {
        install();
        // Alpha comes first in this notation: FF is opaque, then 33, 66 and 99 are red, green and
        // blue.
        setMode(QStringLiteral("#FF336699"));
        QCOMPARE(service<ServiceDishImages>().getColor(QString())->rgba(), QColor(0x33, 0x66, 0x99).rgba());
        QVERIFY(!fetch(QStringLiteral("/corners.png")).failed());
        QCOMPARE(service<ServiceDishImages>().getColor(url(QStringLiteral("/corners.png")))->rgba(), QColor(0x33, 0x66, 0x99).rgba());
        QCOMPARE(service<ServiceDishImages>().colorCount(), 0);
        QVERIFY(_loaded.isEmpty());
        // Text that is neither a known mode nor a colour gives no colour, even though the picture
        // has been fetched.
        setMode(QStringLiteral("not a colour"));
        QCOMPARE(service<ServiceDishImages>().getColor(url(QStringLiteral("/corners.png"))), std::nullopt);
    }

    void logLineReportsTheCache()
    {
        install();
        setMode(QStringLiteral("color_left"));
        _env->env.clearLog();
        QVERIFY(!fetch(QStringLiteral("/one.png")).failed());
        QVERIFY(!fetch(QStringLiteral("/one.png")).failed());
        QCOMPARE(_server->requests.size(), 1);
        // The address is escaped because its dots would otherwise match any character. Hours and
        // minutes are fixed at zero, the seconds need six decimals, and the one captured group is
        // the cache flag. The queue length is 1 because the fetches run one after another.
        const QRegularExpression line(QStringLiteral("Конец загрузки изображения\\. Время\\[0:00:\\d\\d\\.\\d{6}\\] Кеш\\[(true|false)\\] "
                                                     "Очередь\\[1\\] url\\[") + QRegularExpression::escape(url(QStringLiteral("/one.png"))) + QStringLiteral("\\]"));
        QStringList flags;
        for (const QString &l : _env->env.logLines()) {
            const auto m = line.match(l);
            if (m.hasMatch())
                flags << m.captured(1);
        }
        // The first fetch came from the server and the second from the cache. Comparing the whole
        // list also shows that each fetch wrote exactly one such line.
        QCOMPARE(flags, (QStringList{QStringLiteral("false"), QStringLiteral("true")}));
        // A picture kept from an earlier run is found on disk by a new cache: no request, flag true.
        _env->env.reg().registerSingleton<ImageCache>(std::make_shared<ImageCache>(ImageCacheSettings{
            .folder = _env->env.folder() + QStringLiteral("/images")}));
        // Without this the true flag of the earlier second fetch would still be in the log and
        // satisfy the last check.
        _env->env.clearLog();
        QVERIFY(!fetch(QStringLiteral("/one.png")).failed());
        QCOMPARE(_server->requests.size(), 1);
        QVERIFY(_env->env.logContains(QStringLiteral("Кеш[true]")));
    }

    void undecodablePictureTakesTheErrorPath()
    {
        install();
        setMode(QStringLiteral("color_left"));
        // The answer keeps the image/png type, so the failure has to come from decoding the body.
        _answers.insert(QStringLiteral("/broken.png"), picture("this is not a picture"));
        const auto result = fetch(QStringLiteral("/broken.png"));
        QVERIFY(result.failed());
        QVERIFY(_env->env.logContains(QStringLiteral("Ошибка при загрузке изображения: ") + url(QStringLiteral("/broken.png"))));
        QCOMPARE(service<ServiceDishImages>().getColor(url(QStringLiteral("/broken.png"))), std::nullopt);
        QCOMPARE(service<ServiceDishImages>().fetchesInFlight(), 0);
        QVERIFY(_loaded.isEmpty());
        // The broken file is not kept: the next attempt asks again.
        QVERIFY(fetch(QStringLiteral("/broken.png")).failed());
        QCOMPARE(_server->countPath(QStringLiteral("/broken.png")), 2);
    }

    void sixteenBitPixelsAreRefused()
    {
        // RGBA64 holds 16 bits per channel. The image is passed straight to extractColor(), and
        // the last check shows that the overload for encoded bytes accepts an ordinary 8-bit
        // picture.
        QImage deep(2, 2, QImage::Format_RGBA64);
        deep.fill(Qt::red);
        bool threw = false;
        try {
            ServiceDishImages::extractColor(deep, QStringLiteral("color_left"));
        } catch (const ImageLoadError &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(ServiceDishImages::extractColor(png(corners()), QStringLiteral("color_left")).rgba(), QColor(255, 0, 0).rgba());
    }

    void refusedDownloads_data()
    {
        QTest::addColumn<QString>("address"); // "@" stands for the local server
        QTest::addColumn<bool>("reachesServer");
        QTest::newRow("file address") << "file:///etc/hostname" << false;
        QTest::newRow("ftp address") << "ftp://127.0.0.1/x.png" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("missing") << "@/nothing.png" << true;
        QTest::newRow("too large") << "@/large.png" << true;
        QTest::newRow("too slow") << "@/slow.png" << true;
    }
    void refusedDownloads()
    {
        QFETCH(QString, address);
        QFETCH(bool, reachesServer);
        ImageCacheSettings settings;
        // The 5000-byte answer exceeds this limit, and the 2000 ms delay of the slow one exceeds
        // the 300 ms timeout.
        settings.maxFileBytes = 1000;
        settings.timeout = std::chrono::milliseconds(300);
        install(settings);
        FakeAnswer large = picture(QByteArray(5000, 'x'));
        _answers.insert(QStringLiteral("/large.png"), large);
        FakeAnswer slow = picture(png(onePixel(Qt::red)));
        slow.delayMs = 2000;
        _answers.insert(QStringLiteral("/slow.png"), slow);
        address.replace(QLatin1Char('@'), _server->baseUrl());
        const auto result = awaitResult(service<ImageCache>().getImage(address));
        // Every refusal surfaces as the same error type, whether the address, the status, the size
        // or the time was at fault.
        QVERIFY(result.failedWith<ImageLoadError>());
        QCOMPARE(_server->requests.size() > 0, reachesServer);
        // A download that was cut off must not leave a partial file counted on disk.
        QCOMPARE(service<ImageCache>().diskBytesUsed(), 0);
    }

    void diskAndMemoryStayWithinTheirBounds()
    {
        // Pictures of 64 x 64 (16 KiB decoded); noise keeps each file large.
        ImageCacheSettings settings;
        // One picture takes 64 x 64 x 4 = 16384 bytes, so two (32768) fit into 40960 and a third
        // (49152) does not.
        settings.memoryBytes = 40 * 1024;
        QList<QByteArray> files;
        for (int i = 0; i < 6; ++i) {
            QImage image(64, 64, QImage::Format_ARGB32);
            // The index i shifts the pattern, so the six files differ in content.
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    image.setPixel(x, y, qRgba((x * 7 + i * 31) % 256, (y * 13 + i) % 256, (x * y + i) % 256, 255));
            files << png(image);
            _answers.insert(QStringLiteral("/p%1.png").arg(i), picture(files.last()));
        }
        qsizetype largest = 0;
        for (const QByteArray &f : files)
            largest = std::max(largest, f.size());
        // Room for three files of the largest size, so the six similar ones cannot all stay.
        settings.diskBytes = largest * 3 + 100;
        install(settings);
        ImageCache &cache = service<ImageCache>();
        for (int i = 0; i < 6; ++i)
            QVERIFY(!awaitResult(cache.getImage(url(QStringLiteral("/p%1.png").arg(i)))).failed());
        QVERIFY(cache.diskBytesUsed() <= settings.diskBytes);
        QVERIFY(cache.memoryBytesUsed() <= settings.memoryBytes);
        qint64 onDisk = 0;
        for (const QFileInfo &f : QDir(_env->env.folder() + QStringLiteral("/images")).entryInfoList(QDir::Files))
            onDisk += f.size();
        // The cache's own count must equal the sizes really found in the folder, so any additional
        // file written there would have to be counted too.
        QCOMPARE(onDisk, cache.diskBytesUsed());
        // The most recent picture is still there; the first was evicted and is fetched again.
        QVERIFY(cache.getFileFromCache(url(QStringLiteral("/p5.png"))).has_value());
        QVERIFY(!cache.getFileFromCache(url(QStringLiteral("/p0.png"))).has_value());
    }

    void expiredPicturesAreFetchedAgain()
    {
        install();
        ImageCache &cache = service<ImageCache>();
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The clock reads the local variable by reference, so moving now forward ages the stored
        // picture without waiting.
        cache.setClock([&now] { return now; });
        QVERIFY(!awaitResult(cache.getImage(url(QStringLiteral("/one.png")))).failed());
        QVERIFY(!awaitResult(cache.getImage(url(QStringLiteral("/one.png")))).failed());
        QCOMPARE(_server->requests.size(), 1);
        // Eight days is past the default lifetime, so the picture no longer counts as cached and
        // the next call makes the second request.
        now = now.addDays(8);
        QVERIFY(!cache.isCached(url(QStringLiteral("/one.png"))));
        QVERIFY(!awaitResult(cache.getImage(url(QStringLiteral("/one.png")))).failed());
        QCOMPARE(_server->requests.size(), 2);
    }

    void concurrentFetchSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // A null string means that nothing is stored, while the "empty" row stores an empty value.
        // The isNull() check in the test tells the two apart.
        QTest::newRow("absent") << QString() << 10;
        QTest::newRow("number") << "4" << 4;
        QTest::newRow("not a number") << "many" << 10;
        QTest::newRow("empty") << "" << 10;
    }
    void concurrentFetchSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        if (!stored.isNull())
            service<ToolsStorage>().putString(ServiceDishImages::keyConcurrentFetches, stored);
        // Comes after the value is stored, so the setting is in place whenever the service reads
        // it.
        install();
        QCOMPARE(service<ServiceDishImages>().concurrentFetches(), expected);
    }
};

// Runs on a QCoreApplication, which gives the event loop that networking needs without a display;
// QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestDishImages)
#include "test_dish_images.moc"
