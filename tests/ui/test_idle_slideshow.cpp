// The idle slideshow driven through real state changes: ticks, new image
// lists, failing pictures, leaving and coming back. Each slide is one plain
// colour, so the pixel under the middle of the pager says which image the
// guest sees, and the indicator must agree with it.
#include <QtTest>
#include <QBuffer>
#include <QPainter>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

#include "app/config/config_product.h"
#include "app/services/service_app_context.h"
#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "support/fake_http_server.h"
#include "support/images/image_cache.h"
#include "support/libs/logger/logger.h"
#include "support/quick_items.h"
#include "support/screen_capture.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"
#include "ui/home/widget_idle_model.h"
#include "ui/home/home_view_model.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
// Far from every preset's page colour (white, near black, coral) and from each other.
const QList<QColor> slideColours{QColor("#2e7d32"), QColor("#1565c0"), QColor("#6a1b9a"), QColor("#f9a825"), QColor("#00838f")};

QByteArray slidePng(const QColor &colour)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A greeting picture for the pictures a person looks at: a gradient with a plate.
QByteArray greetingPng()
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 1600, 1000);
    g.setColorAt(0, QColor("#1f5a3a"));
    g.setColorAt(1, QColor("#8fc056"));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QPointF(800, 500), 300, 300);
    p.setBrush(QColor("#e0a23a"));
    p.drawEllipse(QPointF(800, 500), 220, 220);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 12;
}

QStringList errorLinesWith(const QString &part)
{
    QStringList found;
    for (const auto &r : service<LimitedConsoleOutput>().getCash())
        if (r.record.level == LogLevel::error && r.record.message.contains(part))
            found << r.record.message + (r.record.error.isNull() ? QString() : QStringLiteral("  ERROR: ") + r.record.error);
    return found;
}
} // namespace

class TestIdleSlideshow : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;
    std::unique_ptr<ScopedRegistry> _reg;
    std::unique_ptr<AppShell> _shell;
    FakeHttpServer _pictures;
    static constexpr int tick = 900; // ms between moves here; a move takes 500

    QQuickItem *root() { return _shell->window()->contentItem(); }
    // Slide n is served at /slide<n>.png in slideColours[n].
    QString slide(int n) const { return _pictures.baseUrl() + QStringLiteral("/slide%1.png").arg(n); }
    int slideOf(const QColor &colour) const
    {
        for (int n = 0; n < slideColours.size(); ++n)
            if (near(colour, slideColours[n]))
                return n;
        return -1;
    }
    void showIdle(const QStringList &images)
    {
        QStringList quoted;
        for (const QString &url : images)
            quoted << '"' + url + '"';
        service<ServiceAppContext>().setContext(
            AppContext::fromJson(Json::parse(QStringLiteral("{\"greetingPromoImages\": [%1]}").arg(quoted.join(',')).toStdString())));
    }
    QQuickItem *pager() { return findQuickItem(root(), QStringLiteral("idlePager")); }
    // The slideshow's model, while the slideshow is built.
    WidgetIdleModel *slides()
    {
        QQuickItem *view = pager() ? pager()->parentItem() : nullptr;
        return view ? view->findChild<WidgetIdleModel *>(QStringLiteral("idleSlides")) : nullptr;
    }
    QList<QQuickItem *> pages()
    {
        QList<QQuickItem *> items, out;
        findQuickItems(root(), QStringLiteral("idlePage"), items);
        for (QQuickItem *item : items)
            if (item->isVisible())
                out << item;
        return out;
    }
    static bool isReady(QQuickItem *page)
    {
        const QMetaObject *meta = page->metaObject();
        const QMetaEnum status = meta->enumerator(meta->indexOfEnumerator("Status"));
        return page->property("status").toInt() == status.keyToValue("Ready");
    }
    bool pagesReady()
    {
        const auto built = pages();
        for (QQuickItem *page : built)
            if (!isReady(page))
                return false;
        return !built.isEmpty();
    }
    // Which slide the middle of the pager shows (-1: none of them, the page colour or anything else).
    int shownSlide()
    {
        const QImage frame = _shell->window()->grabWindow();
        return slideOf(frame.pixelColor(frame.width() / 2, frame.height() / 2));
    }
    // Every built page, wherever it lies, shows the image of its page number in the current list.
    void verifyBuiltPages(const QStringList &images)
    {
        const double width = pager()->width();
        QQuickItem *content = qvariant_cast<QQuickItem *>(pager()->property("contentItem"));
        for (QQuickItem *page : pages()) {
            const int number = qRound(page->mapToItem(content, QPointF(0, 0)).x() / width);
            QCOMPARE(page->property("source").toString(), images[number % images.size()]);
        }
    }
    // Samples the screen over three moves: at every sample the middle shows one of the list's slides
    // and the indicator names that one. `expected` maps list index -> slide number.
    void sampleThreeTicks(const QList<int> &expected, const QString &movingPicture = QString())
    {
        bool pictureTaken = movingPicture.isEmpty();
        WidgetIdleModel *model = slides();
        QVERIFY(model);
        QSignalSpy moves(model, &WidgetIdleModel::scrollRequested);
        QSet<int> seen;
        QElapsedTimer clock;
        clock.start();
        int samples = 0;
        // The indicator's index and the pager's position as the grabbed frame was synchronised, so
        // the dots and the pixels are compared as the guest sees them together, in one frame.
        struct Sync {
            int index = -1;
            double position = 0;
        } atFrame;
        const QMetaObject::Connection synced = connect(
            _shell->window(), &QQuickWindow::afterSynchronizing, this,
            [&] {
                atFrame.index = model->currentIndex();
                atFrame.position = pager()->property("contentX").toDouble() / pager()->width();
            },
            Qt::DirectConnection);
        const auto disconnectSync = qScopeGuard([&] { disconnect(synced); });
        while (moves.count() < 3 || clock.elapsed() < 3 * tick + 600) {
            atFrame = {};
            const int shown = shownSlide();
            QVERIFY2(atFrame.index >= 0, "the grab drew no new frame");
            const int index = atFrame.index;
            const double fraction = atFrame.position - std::floor(atFrame.position);
            QVERIFY2(shown >= 0, qPrintable(QStringLiteral("no picture under the pager at %1 ms (position %2)")
                                                .arg(clock.elapsed())
                                                .arg(atFrame.position)));
            // Within a pixel of half-way the middle column may belong to either page, and each covers
            // half the screen: there the dots may name either of the two.
            const bool halfWay = std::abs(fraction - 0.5) * pager()->width() < 1.0;
            const int other = expected[(index + (fraction <= 0.5 ? 1 : expected.size() - 1)) % expected.size()];
            QVERIFY2(shown == expected[index] || (halfWay && shown == other),
                     qPrintable(QStringLiteral("the indicator names image %1 (slide %2) while slide %3 is shown (position %4)")
                                    .arg(index).arg(expected[index]).arg(shown).arg(atFrame.position)));
            seen << shown;
            const double position = pager()->property("contentX").toDouble() / pager()->width();
            if (!pictureTaken && position - std::floor(position) > 0.3 && position - std::floor(position) < 0.7) {
                saveScreen(_shell->window(), movingPicture); // half-way between two pages
                pictureTaken = true;
            }
            ++samples;
            QTest::qWait(35);
            QVERIFY(clock.elapsed() < 10 * tick);
        }
        QVERIFY(moves.count() >= 3);
        QVERIFY(samples > 30);
        // Three moves go round every list of up to three images.
        QCOMPARE(seen.size(), int(QSet<int>(expected.begin(), expected.end()).size()));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        _pictures.handler = [](const RecordedRequest &r) {
            static const QRegularExpression name(QStringLiteral("^/slide(\\d+)\\.png$"));
            if (r.path == QStringLiteral("/greeting.png")) {
                FakeAnswer a;
                a.contentType = "image/png";
                a.body = greetingPng();
                return a;
            }
            const auto match = name.match(r.path);
            if (!match.hasMatch() || match.captured(1).toInt() >= slideColours.size())
                return FakeAnswer::text(404, "no such picture");
            FakeAnswer a;
            a.contentType = "image/png";
            a.body = slidePng(slideColours[match.captured(1).toInt()]);
            return a;
        };
        _reg = std::make_unique<ScopedRegistry>();
        _shell = std::make_unique<AppShell>();
        _shell->setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_dir.filePath("none.ini")), {}, _shell->hooks()));
        QVERIFY(QTest::qWaitForWindowExposed(_shell->window()));
        QTRY_COMPARE(service<DialogHost>().openCount(), 1); // unpaired: the connect dialog
        service<DialogHost>().animated = false;
        service<DialogHost>().clearBackStack();
        QTRY_COMPARE(service<DialogHost>().routes().size(), 0);
        _shell->window()->resize(1024, 768);
        QTRY_COMPARE(root()->width(), 1024.0);
    }
    void init()
    {
        // Every case starts from the order layout, so the slideshow is built afresh.
        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(R"({"orderOpened": true})")));
        QTRY_VERIFY(!slides());
    }
    void cleanupTestCase()
    {
        _shell.reset();
        _reg.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }

    // One image is the most common set-up: every page shows it, for as long as the slideshow runs.
    void everyPageShowsAPicture_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one image") << 1;
        QTest::newRow("two images") << 2;
        QTest::newRow("three images") << 3;
    }
    void everyPageShowsAPicture()
    {
        QFETCH(int, count);
        QStringList images;
        QList<int> expected;
        for (int n = 0; n < count; ++n) {
            images << slide(n);
            expected << n;
        }
        showIdle(images);
        QTRY_VERIFY(slides());
        slides()->setInterval(tick);
        QTRY_VERIFY(pagesReady());
        auto *indicator = findQuickItem(root(), QStringLiteral("idleIndicator"));
        QVERIFY(indicator);
        // No dots for one image; a dot per image otherwise.
        QCOMPARE(indicator->implicitWidth() > 0, count > 1);
        QCOMPARE(indicator->property("count").toInt(), count);
        sampleThreeTicks(expected, QStringLiteral("idle-moving-%1-images").arg(count));
        if (QTest::currentTestFailed())
            return;
        verifyBuiltPages(images);
    }

    // A new list while idle: every page, those already built too, shows the new list's image.
    void imagesReplacedWhileIdle()
    {
        showIdle({slide(0), slide(1)});
        QTRY_VERIFY(slides());
        slides()->setInterval(tick);
        QTRY_VERIFY(pagesReady());
        QTRY_COMPARE(slides()->currentIndex(), 1); // moved on once
        const QStringList next{slide(3), slide(4), slide(2)};
        showIdle(next);
        QCOMPARE(slides()->count(), 3);
        QTRY_VERIFY(pagesReady());
        verifyBuiltPages(next);
        if (QTest::currentTestFailed())
            return;
        sampleThreeTicks({3, 4, 2});
        if (QTest::currentTestFailed())
            return;
        // And back to fewer images than before.
        showIdle({slide(1)});
        QTRY_VERIFY(pagesReady());
        verifyBuiltPages({slide(1)});
        if (QTest::currentTestFailed())
            return;
        sampleThreeTicks({1});
    }

    // A picture that cannot be shown leaves the slideshow at once, reported once with its error; the
    // others go on without a blank page.
    void failingImage_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("error"); // empty: any error text
        QTest::newRow("not found") << "/missing.png" << "";
        QTest::newRow("refused address") << "file:///etc/hostname" << "not an http(s) address";
    }
    void failingImage()
    {
        QFETCH(QString, bad);
        QFETCH(QString, error);
        const QString url = bad.startsWith('/') ? _pictures.baseUrl() + bad : bad;
        showIdle({slide(0), url, slide(2)});
        QTRY_VERIFY(slides());
        slides()->setInterval(tick);
        QTRY_COMPARE(slides()->count(), 2);
        QCOMPARE(service<ServiceAppContext>().failedImageUrls().count(url), 1);
        const QStringList lines = errorLinesWith(url);
        QCOMPARE(lines.size(), 1);
        const QString prefix = QStringLiteral("[HomeViewModel.imageFailed] Failed show ") + url + QStringLiteral("  ERROR: ");
        QVERIFY2(lines[0].startsWith(prefix) && lines[0].size() > prefix.size(), qPrintable(lines[0]));
        if (!error.isEmpty())
            QCOMPARE(lines[0], prefix + error);
        QTRY_VERIFY(pagesReady());
        verifyBuiltPages({slide(0), slide(2)});
        if (QTest::currentTestFailed())
            return;
        sampleThreeTicks({0, 2});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(errorLinesWith(url).size(), 1);
    }

    // A new window size keeps the page that was shown, whole, and the indicator with it.
    void resizeKeepsThePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1080x1080") << QSize(1080, 1080);
    }
    void resizeKeepsThePage()
    {
        QFETCH(QSize, size);
        showIdle({slide(0), slide(1), slide(2)});
        QTRY_VERIFY(slides());
        slides()->setInterval(tick);
        QTRY_VERIFY(pagesReady());
        QTRY_COMPARE(slides()->currentIndex(), 1);
        QTRY_COMPARE(pager()->property("contentX").toDouble(), pager()->width()); // the move is over
        slides()->setInterval(60000);
        _shell->window()->resize(size);
        QTRY_COMPARE(root()->width(), qreal(size.width()));
        QTRY_VERIFY(pagesReady());
        QCOMPARE(pager()->property("contentX").toDouble(), pager()->width());
        QCOMPARE(slides()->currentIndex(), 1);
        QCOMPARE(shownSlide(), 1);
        const QImage frame = _shell->window()->grabWindow();
        QCOMPARE(slideOf(frame.pixelColor(2, frame.height() / 3)), 1);
        QCOMPARE(slideOf(frame.pixelColor(frame.width() - 3, frame.height() / 3)), 1);
        _shell->window()->resize(1024, 768);
        QTRY_COMPARE(root()->width(), 1024.0);
    }

    // Every image is fetched into the shared cache as the slideshow starts, also those no page shows yet,
    // so each page has its picture when it comes.
    void preloadsEveryImage()
    {
        QStringList images;
        for (int n = 0; n < 4; ++n)
            images << slide(n) + QStringLiteral("?preload");
        showIdle(images);
        QTRY_VERIFY(slides());
        slides()->setInterval(60000); // the pager stays on its first page
        QTRY_VERIFY(service<ImageCache>().memoryImage(images[3]).has_value());
        QCOMPARE(slides()->currentIndex(), 0);
        for (QQuickItem *page : pages())
            QVERIFY(page->property("source").toString() != images[3]);
    }

    // Back to idle after an order: the pictures are in the shared cache, so the very first frame of the
    // slideshow shows one, never the page colour.
    void comingBackShowsThePictureAtOnce()
    {
        showIdle({slide(0), slide(1)});
        QTRY_VERIFY(slides());
        QTRY_VERIFY(pagesReady());
        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(R"({"orderOpened": true})")));
        QTRY_VERIFY(!slides());
        showIdle({slide(0), slide(1)});
        QVERIFY(slides());
        QCOMPARE(shownSlide(), 0);
        QVERIFY(pagesReady());
    }

    // The idle view with one image, in every preset, theme and size, for a person to look at.
    void oneImagePictures()
    {
        showIdle({_pictures.baseUrl() + QStringLiteral("/greeting.png")});
        QTRY_VERIFY(slides());
        QTRY_VERIFY(pagesReady());
        for (const QString preset : {"basic", "classic", "modern"}) {
            for (const QString theme : {"light", "dark"}) {
                service<ServiceVarnelDesign>().setDesignConfigType(preset);
                service<ServiceVarnelDesign>().setDesignConfigColor(theme);
                for (const QSize size : {QSize(1920, 1080), QSize(1024, 768), QSize(1080, 1080)}) {
                    _shell->window()->resize(size);
                    QTRY_COMPARE(root()->width(), qreal(size.width()));
                    QTRY_VERIFY(pagesReady());
                    QTest::qWait(50);
                    const QImage frame = _shell->window()->grabWindow();
                    QVERIFY(!near(frame.pixelColor(frame.width() / 2, frame.height() / 2), _shell->home()->look().value("pageColor").value<QColor>()));
                    saveScreen(_shell->window(), QStringLiteral("idle-one-image-%1-%2-%3x%4")
                                                     .arg(preset, theme).arg(size.width()).arg(size.height()));
                }
            }
        }
        _shell->window()->resize(1024, 768);
    }
};

QTEST_MAIN(TestIdleSlideshow)
#include "test_idle_slideshow.moc"
