// The payment panel, the dialogs, the recommendation cards and the promotion
// labels on the real home screen, driven through state changes the way the
// guest meets them: a context arriving while a panel, a dialog or the idle
// view is up, a grow and a shrink of the panel, a portion that appears after
// the card was built. Pictures go to <build>/screens/ for a person to look at.
#include <QtTest>
#include <QBuffer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

#include "app/config/config_product.h"
#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "support/fake_http_server.h"
#include "support/images/image_cache.h"
#include "support/libs/logger/logger.h"
#include "support/quick_items.h"
#include "support/screen_capture.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"
#include "ui/shell/dialog_route.h"
#include "ui/design/view_look.h"
#include "ui/home/home_view_model.h"
#include "ui/service/dialog_settings_pin_model.h"
#include "ui/controls/vector_image_provider.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
const QList<QSize> sizes{{1920, 1080}, {1024, 768}, {1080, 1080}};
const QList<std::pair<QString, QString>> looks{{"basic", "light"},   {"basic", "dark"},  {"classic", "light"},
                                               {"classic", "dark"}, {"modern", "light"}, {"modern", "dark"}};

// (Plain literals: the meta-object compiler reads a raw string's "//" as a comment.)
const QByteArray plateSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
                            "<rect width=\"20\" height=\"10\" fill=\"#2060c0\"/><circle cx=\"10\" cy=\"5\" r=\"4\" fill=\"#ffffff\"/></svg>";
const QByteArray bandSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                           "<rect width=\"20\" height=\"10\" fill=\"#2060c0\"/></svg>";

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A dish on a plate, different for every n.
QByteArray dishPicture(int n)
{
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor::fromHsv((n * 67) % 360, 70, 220));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 246));
    p.drawEllipse(QPointF(240, 185), 150, 130);
    p.setBrush(QColor::fromHsv((n * 67 + 20) % 360, 200, 200));
    p.drawEllipse(QPointF(240, 185), 95, 80);
    p.end();
    return png(image);
}

// A greeting slide: one colour with a plate, sent by the test's server (pictures load from http(s) only).
QByteArray drawSlide(QColor colour)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(400, 300), 150, 150);
    p.end();
    return png(image);
}

QString dish(const QString &name, int price, const QString &weight, const QString &type, const QString &url)
{
    return QStringLiteral(R"({"name": "%1", "price": %2, "weight": %3, "weightType": "%4", "imageUrl": "%5"})")
        .arg(name)
        .arg(price)
        .arg(weight, type, url);
}

// Errors of our own views (a binding loop, a binding to nothing) reach the log; they fail the run.
QStringList viewErrors()
{
    QStringList found;
    for (const auto &record : service<LimitedConsoleOutput>().getCash())
        if (record.text().contains(QLatin1String("qrc:/qt/qml/Dalvi/")) && !record.text().contains(QLatin1String("QML Image:")))
            found << record.text();
    return found;
}

double sceneBaseline(QQuickItem *text)
{
    return text->mapToScene(QPointF(0, text->property("baselineOffset").toReal())).y();
}

QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The strongest contrast any pixel inside the box has against the colour behind it.
double strongestContrast(const QImage &shot, const QRectF &box, const QColor &behind)
{
    double best = 1;
    const QRect r = box.toAlignedRect().intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, ViewLook::contrastRatio(shot.pixelColor(x, y), behind));
    return best;
}

bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestPanelsAndDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;
    std::unique_ptr<ScopedRegistry> _reg;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<FakeHttpServer> _server;
    QStringList _slides;

    QQuickItem *root() { return _shell->window()->contentItem(); }
    void type(const char *keys)
    {
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(_shell->window(), *k);
    }
    DialogHost &dialogs() { return service<DialogHost>(); }
    QString url(const QString &path) const { return _server->baseUrl() + path; }

    // The counting numbers jump to their values, so what is checked is what the guest ends up seeing.
    void stillCounters()
    {
        QList<QQuickItem *> all;
        findAll(root(), all);
        for (QQuickItem *o : all)
            if (o->property("started").isValid() && o->property("shown").isValid())
                o->setProperty("started", false);
    }
    static void findAll(QQuickItem *item, QList<QQuickItem *> &out)
    {
        out << item;
        for (QQuickItem *child : item->childItems())
            findAll(child, out);
    }
    // Visible items whose QML type is typeName.
    QList<QQuickItem *> visibleOfType(const char *typeName)
    {
        QList<QQuickItem *> all, found;
        findAll(root(), all);
        for (QQuickItem *item : all)
            if (QByteArray(item->metaObject()->className()).startsWith(typeName) && item->isVisible() && item->width() > 0)
                found << item;
        return found;
    }
    QQuickItem *visible(const QString &name)
    {
        QList<QQuickItem *> all;
        findQuickItems(root(), name, all);
        for (QQuickItem *item : all)
            if (item->isVisible())
                return item;
        return nullptr;
    }
    void setContext(const QString &json)
    {
        stillCounters();
        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(json.toStdString())));
        QTest::qWait(40);
        stillCounters();
    }
    void setLook(const QString &preset, const QString &theme, QSize size)
    {
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        service<ServiceVarnelDesign>().setDesignConfigColor(theme);
        resize(size);
    }
    void resize(QSize size)
    {
        _shell->window()->resize(size);
        QTRY_COMPARE(root()->width(), qreal(size.width()));
        QTRY_COMPARE(root()->height(), qreal(size.height()));
        QTest::qWait(60);
    }
    // No picture on screen is still on its way.
    bool picturesSettled()
    {
        QList<QQuickItem *> all;
        findAll(root(), all);
        for (QQuickItem *item : all)
            if (item->isVisible() && item->inherits("QQuickImage") && item->property("status").toInt() == 2)
                return false;
        return true;
    }
    // The route's view once it is built and shown in full.
    QQuickItem *openedDialog(const QString &name)
    {
        QQuickItem *dialog = nullptr;
        if (!QTest::qWaitFor([&] {
                dialog = findQuickItem(root(), "WidgetGeneralDialog_" + name);
                return dialog && dialog->property("progress").toReal() == 1.0 && dialog->property("built").toBool();
            }))
            return nullptr;
        return dialog;
    }
    void closeDialogs()
    {
        dialogs().clearBackStack();
        QTRY_COMPARE(dialogs().routes().size(), 0);
    }
    QString paymentContext(bool paid, const QString &clientName, int points = 25)
    {
        const QString client = clientName.isNull() ? QString() : QStringLiteral(R"("client": {"name": "%1"},)").arg(clientName);
        return QStringLiteral(R"({"orderOpened": true, "currentIikoScreen": "OrderPayScreen", "order": {"number": "77",)"
                              R"( "status": "%1", %2 "loyalty": {"bonusEarnEnabled": true, "orderPointsEarned": %3},)"
                              R"( "orderItems": [{"primary": {"name": "Борщ", "quantity": 1, "price": 420, "cost": 420}}]}})")
            .arg(paid ? "Closed" : "New", client)
            .arg(points);
    }
    QString orderContext(const QString &number)
    {
        return QStringLiteral(R"({"orderOpened": true, "order": {"number": "%1", "status": "New",)"
                              R"( "orderItems": [{"primary": {"name": "Морс", "quantity": 2, "price": 180, "cost": 360}}]}})")
            .arg(number);
    }
    QString idleContext() const
    {
        return QStringLiteral(R"({"orderOpened": false, "greetingPromoImages": ["%1", "%2"]})").arg(_slides[0], _slides[1]);
    }

    // The panel is as wide as its widest line (unwrapped) and the padding, at least 350.f; every line fits.
    void checkPaymentWidth(const char *step)
    {
        QQuickItem *panel = visible("paymentPanel");
        QVERIFY2(panel, step);
        QQuickItem *title = visible("paymentTitle");
        QQuickItem *message = visible("paymentMessage");
        QVERIFY(title && message);
        double widest = std::max(title->implicitWidth(), message->implicitWidth());
        if (QQuickItem *points = visible("paymentPoints"))
            widest = std::max(widest, points->implicitWidth());
        const double f = service<ServiceDisplayScale>().fontFactor();
        const double expected = std::max(350 * f, widest + 2 * 30 * f);
        QVERIFY2(std::abs(panel->width() - expected) < 1.0,
                 qPrintable(QStringLiteral("%1: panel %2, expected %3").arg(step).arg(panel->width()).arg(expected)));
        QVERIFY2(panel->width() >= 350 * f - 0.5, step);
        QVERIFY2(message->property("lineCount").toInt() == 1,
                 qPrintable(QStringLiteral("%1: the message takes %2 lines").arg(step).arg(message->property("lineCount").toInt())));
        QCOMPARE(title->property("lineCount").toInt(), 1);
    }

    // Every card on screen: the portion on the price's baseline, left of it; the name in at most two
    // lines within its box, and a cut always ends with "…".
    void checkCards(const QStringList &names)
    {
        const QList<QQuickItem *> cards = visibleOfType("WidgetRecommendation");
        QCOMPARE(cards.size(), 4);
        for (QQuickItem *card : cards) {
            QQuickItem *size = findQuickItem(card, "dishSize");
            QQuickItem *price = findQuickItem(card, "dishPrice");
            QQuickItem *name = findQuickItem(card, "dishName");
            QVERIFY(size && price && name);
            QVERIFY(size->isVisible());
            QVERIFY2(std::abs(sceneBaseline(size) - sceneBaseline(price)) < 0.5,
                     qPrintable(QStringLiteral("portion %1 against price %2").arg(sceneBaseline(size)).arg(sceneBaseline(price))));
            QVERIFY(sceneRect(size).right() <= sceneRect(price).left() + 0.5);
            // The name: at most two lines, all within the box, and a cut always ends with the ellipsis.
            const QString shown = name->property("text").toString();
            const QStringList lines = shown.split('\n');
            QVERIFY(name->property("lineCount").toInt() <= 2);
            QVERIFY2(!name->property("truncated").toBool(), qPrintable(shown));
            // (The last line's descent may reach a pixel into the gap below, as drawn text does.)
            const double linesHigh = name->property("lineCount").toInt() * name->property("lineHeight").toReal();
            QVERIFY2(linesHigh <= name->height() + 0.5,
                     qPrintable(QStringLiteral("%1: %2 high in %3").arg(shown).arg(linesHigh).arg(name->height())));
            QVERIFY2(name->property("contentWidth").toReal() <= name->width() + 1, qPrintable(shown));
            const QString joined = lines.join(' ');
            QVERIFY2(joined.endsWith(QChar(0x2026)) || names.contains(joined, Qt::CaseInsensitive), qPrintable(shown));
        }
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
        _server = std::make_unique<FakeHttpServer>();
        QHash<QString, QByteArray> files;
        for (int i = 0; i < 8; ++i)
            files.insert(QStringLiteral("/dish%1.png").arg(i), dishPicture(i));
        files.insert(QStringLiteral("/plate.svg"), plateSvg);
        files.insert(QStringLiteral("/slide1.png"), drawSlide(QColor("#7a1f1f")));
        files.insert(QStringLiteral("/slide2.png"), drawSlide(QColor("#1f4a7a")));
        _server->handler = [files](const RecordedRequest &r) {
            if (!files.contains(r.path))
                return FakeAnswer::text(404, "no");
            FakeAnswer a;
            a.contentType = r.path.endsWith(".svg") ? "image/svg+xml" : "image/png";
            a.body = files.value(r.path);
            return a;
        };
        _reg = std::make_unique<ScopedRegistry>();
        _shell = std::make_unique<AppShell>();
        _shell->setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_dir.filePath("none.ini")), {}, _shell->hooks()));
        QVERIFY(_shell->window());
        QVERIFY(QTest::qWaitForWindowExposed(_shell->window()));
        // Unpaired, the connect dialog opens first; these tests open their own.
        QTRY_COMPARE(dialogs().openCount(), 1);
        dialogs().animated = false;
        closeDialogs();
        _slides << _server->baseUrl() + "/slide1.png" << _server->baseUrl() + "/slide2.png";
    }
    void cleanup()
    {
        QVERIFY2(viewErrors().isEmpty(), qPrintable(viewErrors().join('\n')));
        closeDialogs();
    }
    void cleanupTestCase()
    {
        _shell.reset();
        _reg.reset();
        _server.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }

    // The payment panel follows its widest line through a grow and a shrink, by content and by screen
    // size; nothing in it refers to its own width.
    void paymentPanelFollowsItsWidestLine()
    {
        setLook("basic", "light", {1024, 768});
        setContext(paymentContext(false, QString()));
        QTRY_VERIFY(visible("paymentPanel"));
        checkPaymentWidth("request to pay");
        setContext(paymentContext(true, QStringLiteral("Александра-Виктория Константинопольская")));
        QTRY_VERIFY(visible("paymentPoints"));
        checkPaymentWidth("a long name: grows");
        setContext(paymentContext(true, QStringLiteral("Анна")));
        checkPaymentWidth("a short name: shrinks");
        setContext(paymentContext(true, QStringLiteral("Александра-Виктория Константинопольская")));
        resize({1920, 1080});
        checkPaymentWidth("a larger screen");
        resize({1024, 768});
        checkPaymentWidth("back to the small screen");
        setContext(orderContext("1"));
        QTRY_VERIFY(!visible("paymentPanel"));
    }

    // The progress is the designed indicator, so a design's picture shows; the paid check mark is the
    // asset, tinted in the preset's success colour.
    void paymentProgressAndDoneIcon()
    {
        setLook("classic", "dark", {1024, 768});
        auto &build = service<ServiceVarnelBuildConfig>();
        const BuildConfig original = *build.getBuildConfig();
        Json withPreloader = original.toJson();
        withPreloader["general_config"]["config"]["preloader_file"] = "img/dish_stub.svg";
        build.setBuildConfig(BuildConfig::fromJson(withPreloader));
        // The asset service learns of the picture on the design's update event, which comes after the
        // design model has looked: the change after that one lets the model see it.
        service<ServiceVarnelDesign>().setDesignConfigColor(QStringLiteral("dark"));
        service<ServiceVarnelDesign>().setDesignConfigColor(QStringLiteral("dark"));
        setContext(paymentContext(false, QString()));
        QTRY_VERIFY(visible("paymentPanel"));
        QQuickItem *progress = visible("paymentProgress");
        QVERIFY(progress);
        QVERIFY(QByteArray(progress->metaObject()->className()).startsWith("WidgetAppProgressIndicator"));
        QList<QQuickItem *> inside;
        findAll(progress, inside);
        const auto picture = std::find_if(inside.begin(), inside.end(), [](QQuickItem *i) {
            return i->inherits("QQuickImage") && i->property("source").toUrl().toString().endsWith("assets/images/dish_stub.svg");
        });
        QVERIFY2(picture != inside.end(), "the design's preloader picture is not in the panel");
        QTRY_VERIFY((*picture)->isVisible());
        saveScreen(_shell->window(), "payment-preloader-classic-dark-1024x768");
        build.setBuildConfig(original);

        setLook("basic", "light", {1024, 768});
        setContext(paymentContext(true, QStringLiteral("Анна")));
        QQuickItem *done = nullptr;
        QTRY_VERIFY((done = visible("paymentDone")));
        QCOMPARE(done->property("asset").toString(), QStringLiteral("assets/icons/promo_done.svg"));
        const QColor success = _shell->home()->look().value("successColor").value<QColor>();
        QCOMPARE(done->property("color").value<QColor>(), success);
        QVERIFY(QFile::exists(":/assets/icons/promo_done.svg"));
        // Drawn: the ring in the success colour, the check mark cut out of it.
        QTest::qWait(50);
        const QImage shot = _shell->window()->grabWindow();
        const QRectF box = sceneRect(done);
        QVERIFY(near(shot.pixelColor((box.topLeft() + QPointF(box.width() * 0.5, box.height() * 0.1)).toPoint()), success));
        QVERIFY(!near(shot.pixelColor((box.topLeft() + QPointF(box.width() * 0.43, box.height() * 0.66)).toPoint()), success));
        setContext(orderContext("1"));
    }

    // Pictures of the panel in every preset, theme and size, asking to pay and paid with points.
    void paymentPictures()
    {
        for (const auto &[preset, theme] : looks) {
            for (const QSize size : sizes) {
                setLook(preset, theme, size);
                const QString name = QStringLiteral("%1-%2-%3x%4").arg(preset, theme).arg(size.width()).arg(size.height());
                setContext(paymentContext(false, QString()));
                QTRY_VERIFY(visible("paymentPanel"));
                checkPaymentWidth(qPrintable(name));
                QTest::qWait(30);
                saveScreen(_shell->window(), QStringLiteral("payment-pay-") + name);
                setContext(paymentContext(true, QStringLiteral("Александра-Виктория Константинопольская"), 125));
                QTRY_VERIFY(visible("paymentDone"));
                checkPaymentWidth(qPrintable(name));
                QTest::qWait(30);
                saveScreen(_shell->window(), QStringLiteral("payment-paid-") + name);
            }
        }
        setContext(orderContext("1"));
    }

    // The close icon of every cancelable dialog stands out from its panel in every preset and theme.
    void closeIconStandsOut_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        for (const auto &[preset, theme] : looks)
            QTest::addRow("%s-%s", qPrintable(preset), qPrintable(theme)) << preset << theme;
    }
    void closeIconStandsOut()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        setLook(preset, theme, {1024, 768});
        setContext(orderContext("5"));
        AlertRequest request;
        request.title = QStringLiteral("Нет связи");
        request.message = QStringLiteral("Проверьте подключение");
        auto alert = dialogs().showAlert(request);
        QQuickItem *dialog = openedDialog("alert");
        QVERIFY(dialog);
        QQuickItem *close = findQuickItem(dialog, "WidgetGeneralDialog_Close");
        QVERIFY(close && close->isVisible());
        QTest::qWait(30);
        const QImage shot = _shell->window()->grabWindow();
        QQuickItem *panelItem = findQuickItem(dialog, "WidgetGeneralDialog_panel");
        QVERIFY(panelItem);
        const QColor panel = panelItem->property("color").value<QColor>();
        const double contrast = strongestContrast(shot, sceneRect(close), panel);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("close icon %1:1 on its panel").arg(contrast, 0, 'f', 2)));
        saveScreen(_shell->window(), QStringLiteral("dialog-alert-%1-%2-1024x768").arg(preset, theme));
        closeDialogs();

        // The PIN dialog's icon too, with an error and two digits entered.
        auto *model = new DialogSettingsPinModel([] { return QStringLiteral("1234"); });
        auto pin = dialogs().show(QStringLiteral("settings_pin"), QStringLiteral("DialogSettingsPin"), model);
        QQuickItem *pinDialog = openedDialog("settings_pin");
        QVERIFY(pinDialog);
        type("12");
        model->accept();
        QTest::qWait(30);
        QQuickItem *pinClose = findQuickItem(pinDialog, "WidgetGeneralDialog_Close");
        QVERIFY(pinClose && pinClose->isVisible());
        const double pinContrast = strongestContrast(_shell->window()->grabWindow(), sceneRect(pinClose), panel);
        QVERIFY2(pinContrast >= 3.0, qPrintable(QStringLiteral("PIN close icon %1:1").arg(pinContrast, 0, 'f', 2)));
        saveScreen(_shell->window(), QStringLiteral("dialog-pin-%1-%2-1024x768").arg(preset, theme));
        closeDialogs();
    }

    // The PIN field lets go of the focus on accept, takes it back after a tap on the code area and after
    // the return from the background, and ignores the mere return of the window focus.
    void pinFieldFocus()
    {
        setLook("modern", "light", {1024, 768});
        auto *model = new DialogSettingsPinModel([] { return QStringLiteral("1234"); });
        auto result = dialogs().show(QStringLiteral("settings_pin"), QStringLiteral("DialogSettingsPin"), model);
        QQuickItem *dialog = openedDialog("settings_pin");
        QVERIFY(dialog);
        QPointer<QQuickItem> input = findQuickItem(dialog, "code_input");
        QVERIFY(input);
        QTRY_VERIFY(input->hasActiveFocus());
        type("12");
        QCOMPARE(model->digits(), QStringLiteral("12"));

        QQuickItem *accept = findQuickItem(dialog, "pinAccept");
        QVERIFY(accept);
        QTest::mouseClick(_shell->window(), Qt::LeftButton, {}, sceneRect(accept).center().toPoint());
        QTRY_VERIFY(!model->errorText().isEmpty());
        QVERIFY(!input->hasActiveFocus());
        QCOMPARE(model->digits(), QStringLiteral("12")); // the digits stay as entered

        // A tap on the code area brings the focus (and the keypad) back a moment later.
        QQuickItem *cell = findQuickItem(dialog, "pinDigit1");
        QVERIFY(cell);
        QTest::mouseClick(_shell->window(), Qt::LeftButton, {}, sceneRect(cell).center().toPoint());
        QTRY_VERIFY(input->hasActiveFocus());
        type("3");
        QCOMPARE(model->digits(), QStringLiteral("123"));

        // The window focus coming back is not a return from the background.
        model->accept();
        QVERIFY(!input->hasActiveFocus());
        model->lifecycleChanged(Qt::ApplicationInactive);
        model->lifecycleChanged(Qt::ApplicationActive);
        QTest::qWait(40);
        QVERIFY(!input->hasActiveFocus());
        // Back from the background: the field takes the focus again.
        model->lifecycleChanged(Qt::ApplicationHidden);
        model->lifecycleChanged(Qt::ApplicationActive);
        QTRY_VERIFY(input->hasActiveFocus());

        type("4");
        QTest::mouseClick(_shell->window(), Qt::LeftButton, {}, sceneRect(accept).center().toPoint());
        QTRY_VERIFY(dialogs().routes().isEmpty() || static_cast<DialogRoute *>(dialogs().routes().last())->closing());
        QCOMPARE(QCoro::waitFor(std::move(result)).toString(), QStringLiteral("true"));
    }

    // Classic's labels stand aligned right, 15 from the content's edge after the last one.
    void classicLabelsEndFifteenFromTheEdge()
    {
        setLook("classic", "dark", {1920, 1080});
        setContext(QStringLiteral(R"({"orderOpened": true, "order": {"loyalty": {"promotions": [)"
                                  R"({"name": "Кофе дня", "tags": ["Акция", "Утро"], "imageUrl": ""}]}}})"));
        QList<QQuickItem *> labels;
        QTRY_VERIFY((labels = visibleOfType("WidgetPromoLabel")).size() == 2);
        const QList<QQuickItem *> cards = visibleOfType("WidgetPromo_QML");
        QVERIFY(!cards.isEmpty());
        const double contentRight = sceneRect(cards.first()).right() - service<ServiceDisplayScale>().scaleW(20);
        const double lastRight = std::max(sceneRect(labels[0]).right(), sceneRect(labels[1]).right());
        // The labels' widths are their texts' and the layout snaps the row holding them to
        // whole pixels, so the gap is 15 plus what that rounding adds: under a pixel, which
        // differs with the fonts' metrics (a misplaced row is off by 5 or more).
        QVERIFY2(contentRight - lastRight - 15 > -0.5 && contentRight - lastRight - 15 < 1,
                 qPrintable(QStringLiteral("gap after the last label: %1").arg(contentRight - lastRight)));
        saveScreen(_shell->window(), "promo-labels-classic-dark-1920x1080");
    }

    // Recommendation cards: the portion stands on the price's baseline also when it appears
    // after the card was built, and a name cut to the lines of its box ends with "…".
    void recommendationCards_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const auto &[preset, theme] : looks)
            for (const QSize size : sizes)
                QTest::addRow("%s-%s-%dx%d", qPrintable(preset), qPrintable(theme), size.width(), size.height())
                    << preset << theme << size;
    }
    void recommendationCards()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        setLook(preset, theme, size);
        const QStringList names{"Том ям с креветками", "Паста карбонара с беконом и пармезаном", "Сырники", "Морс клюквенный"};
        const auto context = [&](bool weights) {
            QStringList dishes;
            for (int i = 0; i < names.size(); ++i)
                dishes << dish(names[i], 390 + 100 * i, weights ? QString::number(150 + 50 * i) : "0", weights ? "г" : "",
                               url(QStringLiteral("/dish%1.png").arg(i)));
            return QStringLiteral(R"({"orderOpened": true, "order": {"loyalty": {"recommendations": [%1]}}})").arg(dishes.join(','));
        };
        // New cards that come with their portions; then the portions go and come back on the same cards.
        setContext(orderContext("9"));
        for (const bool weights : {true, false, true}) {
            setContext(context(weights));
            QTRY_COMPARE(visibleOfType("WidgetRecommendation").size(), 4);
            QTRY_VERIFY(picturesSettled());
            QTest::qWait(60);
            if (weights)
                checkCards(names);
            if (QTest::currentTestFailed())
                return;
        }
        saveScreen(_shell->window(),
                   QStringLiteral("cards-recommendations-%1-%2-%3x%4").arg(preset, theme).arg(size.width()).arg(size.height()));
    }


    // A vector placeholder from the network comes through the cache and is drawn at the asked size.
    void vectorPictureFromTheNetwork()
    {
        QQmlComponent component(_shell->engine());
        component.setData(QStringLiteral("import QtQuick\nImage { asynchronous: true; sourceSize: Qt.size(200, 100) }").toUtf8(), QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        image->setProperty("source", VectorImageProvider::source(url("/plate.svg")));
        QTRY_COMPARE(image->property("status").toInt(), 1); // Ready
        QCOMPARE(image->property("implicitWidth").toReal(), 200.0);
        QCOMPARE(image->property("implicitHeight").toReal(), 100.0);
        QVERIFY(_server->countPath("/plate.svg") == 1);
        // Only http(s): a file address is refused.
        image->setProperty("source", VectorImageProvider::source(QUrl::fromLocalFile(_dir.filePath("x.svg")).toString()));
        QTRY_COMPARE(image->property("status").toInt(), 3); // Error
        // Drawn sharp at the size asked, covering a box of another ratio.
        const QByteArray svg = bandSvg;
        const QImage drawn = VectorImageProvider::render(svg, QSize(100, 100), 64 << 20);
        QCOMPARE(drawn.size(), QSize(200, 100));
        QCOMPARE(drawn.pixelColor(100, 50), QColor("#2060c0"));
        QVERIFY(VectorImageProvider::render("not a picture", QSize(10, 10), 64 << 20).isNull());
        QVERIFY(VectorImageProvider::render(svg, QSize(100000, 0), 64 << 20).isNull()); // beyond the decoding limit
    }

    // A context arriving while the payment panel, a dialog or the idle view is up: the view on top stays
    // as it was (a dialog keeps what was typed and its focus), and what lies under it follows the context.
    void contextArrivesOverPanelDialogAndIdle()
    {
        setLook("modern", "dark", {1024, 768});
        // Idle, then an order: the idle view goes and the order is shown.
        setContext(idleContext());
        QTRY_VERIFY(_shell->home()->showIdle());
        QTRY_VERIFY(visible("idleView"));
        setContext(orderContext("41"));
        QTRY_VERIFY(!visible("idleView"));
        QTRY_COMPARE(visible("orderTitle")->property("text").toString(), QStringLiteral("ЗАКАЗ 41"));

        // The payment panel up, a paid context arrives: the same panel turns to the confirmation.
        setContext(paymentContext(false, QString()));
        QTRY_VERIFY(visible("paymentProgress"));
        QPointer<QQuickItem> panel = visible("paymentPanel");
        setContext(paymentContext(true, QStringLiteral("Анна"), 7));
        QTRY_VERIFY(visible("paymentDone"));
        QVERIFY(!visible("paymentProgress"));
        QCOMPARE(visible("paymentPanel"), panel.data());
        checkPaymentWidth("paid over the request");
        saveScreen(_shell->window(), "road-pay-to-paid-modern-dark-1024x768");
        // The next order takes the panel away.
        setContext(orderContext("42"));
        QTRY_VERIFY(!visible("paymentPanel"));

        // A dialog up with two digits typed: contexts come and go under it.
        auto *model = new DialogSettingsPinModel([] { return QStringLiteral("1234"); });
        auto result = dialogs().show(QStringLiteral("settings_pin"), QStringLiteral("DialogSettingsPin"), model);
        QQuickItem *dialog = openedDialog("settings_pin");
        QVERIFY(dialog);
        QPointer<QQuickItem> input = findQuickItem(dialog, "code_input");
        QTRY_VERIFY(input && input->hasActiveFocus());
        type("12");
        const QString steps[] = {orderContext("43"), paymentContext(false, QString()), paymentContext(true, QStringLiteral("Анна")),
                                 idleContext(), orderContext("44")};
        for (const QString &json : steps) {
            setContext(json);
            QCOMPARE(dialogs().top() ? dialogs().top()->name() : QString(), QStringLiteral("settings_pin"));
            QVERIFY(input && input->hasActiveFocus());
            QCOMPARE(model->digits(), QStringLiteral("12"));
            QCOMPARE(findQuickItem(dialog, "pinDigit1")->property("text").toString(), QStringLiteral("2"));
        }
        // What lies under it followed: the last order is shown, and the dialog is drawn over it.
        QTRY_COMPARE(visible("orderTitle")->property("text").toString(), QStringLiteral("ЗАКАЗ 44"));
        QVERIFY(!visible("idleView"));
        saveScreen(_shell->window(), "road-pin-over-new-order-modern-dark-1024x768");
        type("34");
        model->accept();
        QCOMPARE(QCoro::waitFor(std::move(result)).toString(), QStringLiteral("true"));

        // An alert over the idle view: a new order comes in under it, the alert stays.
        setContext(idleContext());
        QTRY_VERIFY(visible("idleView"));
        AlertRequest request;
        request.title = QStringLiteral("Что-то пошло не так");
        auto alert = dialogs().showAlert(request);
        QVERIFY(openedDialog("alert"));
        setContext(paymentContext(false, QString()));
        QTRY_VERIFY(!visible("idleView"));
        QTRY_VERIFY(visible("paymentPanel"));
        QCOMPARE(dialogs().top()->name(), QStringLiteral("alert"));
        QVERIFY(visible("alertTitle"));
        saveScreen(_shell->window(), "road-alert-over-payment-modern-dark-1024x768");
        closeDialogs();
        setContext(orderContext("45"));
    }
};

QTEST_MAIN(TestPanelsAndDialogs)
#include "test_panels_and_dialogs.moc"
