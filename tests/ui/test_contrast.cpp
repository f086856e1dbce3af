// Every text and icon the guest can see stands out from what is drawn behind
// it, in every state of the home screen and every dialog, under each preset
// and theme. The ratio is the WCAG one of relative luminances; below 2:1 a
// text or icon is as good as invisible and fails the test, below 4.5:1 it is
// listed (and written to <build>/screens/contrast.tsv) for a person to judge;
// DALVI_CONTRAST_ALL=1 lists every ratio. The pictures measured are saved as
// <build>/screens/contrast-<state>-<preset>-<theme>-<size>[-page<n>].png, one
// for each page of the carousel.
//
// How a ratio is measured: the screen is grabbed once as the guest sees it,
// then again with a group of the measured items at opacity 0 (layouts keep
// their places; items in one group never overlap, so what changes inside an
// item's box between the two grabs is that item's own ink and nothing else).
// The box is the item's painted bounds (a text's bounding rect, which covers
// overflowing lines) cut by every clipping ancestor and the window. The
// background is the dominant colour (the fullest 4-bit-per-channel bucket,
// averaged) of the second grab inside the glyphs' bounding box, so the
// button, card or panel right under a text counts, not the page around it.
// The ink is the changed pixel that stands out most from that background,
// once the 2 % most extreme are set aside: glyph cores carry the drawn colour
// at its effective opacity and under any overlay, while anti-aliased edges,
// which only fade towards the background, cannot raise it. An item whose box
// does not change at all is drawn in the background's own colour: ratio 1.
// A third grab as shown leaves out pixels that moved on their own (a turning
// progress mark). A promotion's name, which paints its runs of colour and
// their highlight boxes itself, is measured run by run, a boxed run against
// its box. While the payment panel or a dialog is up, only its own items are
// measured: what its barrier dims lies behind it on purpose.
#include <QtTest>
#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>

#include "app/config/config_product.h"
#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "branding/services/service_varnel_design.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/fake_http_server.h"
#include "support/libs/logger/logger.h"
#include "support/quick_items.h"
#include "still_frames.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_host.h"
#include "ui/design/view_look.h"
#include "ui/home/home_view_model.h"
#include "ui/promo/promo_bar_model.h"
#include "ui/service/dialog_connect_model.h"
#include "ui/service/dialog_settings_pin_model.h"
#include "ui/service/service_menu.h"
#include "ui/promo/widget_promo_name.h"
#include "ui/shell/widget_alert_model.h"

Q_IMPORT_QML_PLUGIN(DalviPlugin)

namespace {
constexpr double invisible = 2.0;
constexpr double comfortable = 4.5;

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A picture with a light and a dark end, so texts and dots over it meet both.
QByteArray picture(int n, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, size.width(), size.height());
    back.setColorAt(0, QColor::fromHsv((n * 67) % 360, 60, 235));
    back.setColorAt(1, QColor::fromHsv((n * 67) % 360, 120, 90));
    p.fillRect(image.rect(), back);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 246));
    p.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), size.width() / 3.2, size.height() / 2.8);
    p.setBrush(QColor::fromHsv((n * 67 + 20) % 360, 200, 200));
    p.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), size.width() / 5.0, size.height() / 4.5);
    p.end();
    return png(image);
}

QString orderJson()
{
    QFile file(QStringLiteral(DALVI_TEST_DATA "/home_order.json"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The sample order with its client and loyalty block replaced.
QString orderWith(const Json &client, const Json &loyalty)
{
    Json j = Json::parse(orderJson().toStdString());
    if (client.is_null())
        j["order"].erase("client");
    else
        j["order"]["client"] = client;
    for (auto it = loyalty.begin(); it != loyalty.end(); ++it)
        j["order"]["loyalty"][it.key()] = it.value();
    return QString::fromStdString(j.dump());
}

Json dish(const char *name, int price, double weight, const char *type, const QString &url)
{
    return Json{{"name", name}, {"price", price}, {"weight", weight}, {"weightType", type}, {"imageUrl", url.toStdString()}};
}

Json promo(const char *name, std::vector<std::string> tags, const QString &url)
{
    return Json{{"name", name}, {"tags", tags}, {"imageUrl", url.toStdString()}};
}

QStringList viewErrors()
{
    QStringList found;
    for (const auto &record : service<LimitedConsoleOutput>().getCash())
        if (record.text().contains(QLatin1String("qrc:/qt/qml/Dalvi/")))
            found << record.text();
    return found;
}

void collectAll(QQuickItem *item, QList<QQuickItem *> &out)
{
    out << item;
    for (QQuickItem *child : item->childItems())
        collectAll(child, out);
}

QString typeName(const QObject *o)
{
    QString name = QString::fromLatin1(o->metaObject()->className());
    const int cut = name.indexOf(QLatin1String("_QML"));
    return cut > 0 ? name.left(cut) : name;
}

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// Icons are measured as a whole: the designed icon and progress controls, and
// the marks a view draws from shapes of its own.
bool isIcon(const QQuickItem *item)
{
    static const QStringList drawn{"settingsButton", "debugButton", "paymentDone", "paymentProgress", "indicatorDots"};
    const QString type = typeName(item);
    return type == QLatin1String("WidgetAppIcon") || type == QLatin1String("WidgetAppProgressIndicator")
        || drawn.contains(item->objectName());
}

double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        opacity *= i->opacity();
    return opacity;
}

// What of the item can reach the screen: its painted bounds cut by every clipping ancestor.
QRect visibleBox(const QQuickItem *item, const QSize &window)
{
    QRectF box = item->mapRectToScene(item->boundingRect());
    for (const QQuickItem *i = item->parentItem(); i; i = i->parentItem())
        if (i->clip())
            box &= i->mapRectToScene(i->clipRect());
    return box.toAlignedRect() & QRect(QPoint(0, 0), window);
}

QString label(const QQuickItem *item)
{
    QString name = item->objectName();
    if (name.isEmpty()) {
        QString owner;
        for (const QQuickItem *i = item->parentItem(); i && owner.isEmpty(); i = i->parentItem())
            owner = i->objectName();
        name = (owner.isEmpty() ? QString() : owner + QLatin1Char('/')) + typeName(item);
    }
    if (isText(item)) {
        QString text = item->property("text").toString().simplified();
        if (text.size() > 24)
            text = text.left(23) + QStringLiteral("…");
        name += QStringLiteral(" \"%1\"").arg(text);
    }
    return name;
}

int channelDelta(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QColor dominant(const QImage &image, const QRect &box)
{
    QHash<int, QList<QRgb>> buckets;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            buckets[(qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | (qBlue(p) >> 4)] << p;
        }
    const QList<QRgb> *best = nullptr;
    for (const auto &bucket : std::as_const(buckets))
        if (!best || bucket.size() > best->size())
            best = &bucket;
    if (!best)
        return {};
    double r = 0, g = 0, b = 0;
    for (QRgb p : *best) {
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
    }
    const double n = best->size();
    return QColor(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n)));
}

// The carousel stays on its page while a state is measured: a turn between two grabs would move every text on it.
class StillTimer : public PromoBarTimer {
public:
    void start(std::chrono::milliseconds, std::function<void()>) override { _active = true; }
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }

private:
    bool _active = false;
};

struct Finding {
    QString item;
    double ratio = 1;
    bool allowed = false; // muted on purpose
};

// What is measured on its own: an item's box, or one coloured run of a name the item paints itself.
struct Part {
    QString label;
    QRect box;
    std::optional<QColor> background; // a highlight box the item draws behind the run
    QList<QRect> exclude;             // what the item draws there for another run
};

struct Candidate {
    QQuickItem *item = nullptr;
    QRect box;
    int group = 0;
    QList<Part> parts;
};

// A promotion's name paints its runs of colour and their highlight boxes itself: each run is measured
// on its own, against its box where it has one.
QList<Part> nameParts(const WidgetPromoName *name, const QRect &visible)
{
    const FittedNameLayout &layout = name->layout();
    const QPointF origin(WidgetPromoName::overhang, 0);
    auto toScene = [&](const QRectF &r) { return name->mapRectToScene(r.translated(origin)).toAlignedRect() & visible; };
    QList<Part> parts;
    for (const ColouredRun &run : layout.runs()) {
        if (run.text.trimmed().isEmpty())
            continue;
        Part part{QStringLiteral("WidgetPromoName \"%1\"").arg(run.text.simplified()), toScene(run.rect), std::nullopt, {}};
        for (const HighlightBox &box : layout.boxes()) {
            if (box.text.contains(run.rect.center()))
                part.background = box.color;
            else
                part.exclude << toScene(box.rect);
        }
        if (part.box.width() >= 2 && part.box.height() >= 2)
            parts << part;
    }
    return parts;
}

// Items the design leaves muted on purpose: amounts that are zero and the
// texts of disabled buttons. Nothing else may fall below 2:1.
bool mutedOnPurpose(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        const QString type = typeName(i);
        if ((type == QLatin1String("WidgetAppButton") || type == QLatin1String("WidgetAppButtonSecondary"))
            && (!i->isEnabled() || i->property("isEnabled") == QVariant(false)))
            return true;
    }
    // A zero discount or zero points, and the currency sign drawn beside a zero discount in its muted colour.
    static const QRegularExpression zero(QStringLiteral("^0([.,]0+)?$"));
    auto isZeroAmount = [](const QQuickItem *i) {
        static const QStringList amounts{"discountNumber", "pointsText"};
        return amounts.contains(i->objectName()) && zero.match(i->property("text").toString().trimmed()).hasMatch();
    };
    if (isZeroAmount(item))
        return true;
    if (item->property("text").toString().trimmed() == QStringLiteral("₽") && item->parentItem()) {
        const QList<QQuickItem *> siblings = item->parentItem()->childItems();
        if (std::any_of(siblings.begin(), siblings.end(), isZeroAmount))
            return true;
    }
    return false;
}
} // namespace

Q_DECLARE_METATYPE(std::function<QObject *()>)

class TestContrast : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;
    std::unique_ptr<ScopedRegistry> _reg;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<FakeHttpServer> _server;
    QFile _table;

    QQuickItem *root() { return _shell->window()->contentItem(); }
    QString url(const QString &path) const { return _server->baseUrl() + path; }
    DialogHost &dialogs() { return service<DialogHost>(); }

    void stillCounters()
    {
        QList<QQuickItem *> all;
        collectAll(root(), all);
        for (QQuickItem *o : all)
            if (o->property("started").isValid() && o->property("shown").isValid())
                o->setProperty("started", false);
    }
    void setContext(const QString &json)
    {
        stillCounters();
        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(json.toStdString())));
        QTest::qWait(30);
    }
    void closeDialogs()
    {
        dialogs().clearBackStack();
        QTRY_COMPARE(dialogs().routes().size(), 0);
        QTest::qWait(30);
    }
    void open(const QString &name, const QString &view, QObject *model, bool cancelable = true)
    {
        runDetached([](DialogHost *h, QString n, QString v, QObject *m, bool c) -> QCoro::Task<> {
            co_await h->show(n, v, m, c);
        }(&dialogs(), name, view, model, cancelable));
        QCoreApplication::processEvents();
    }
    // The carousel of the order layout when it is on screen.
    PromoBarModel *carousel()
    {
        QQuickItem *bar = findQuickItem(root(), QStringLiteral("WidgetPromoBar"));
        return bar && bar->isVisible() ? qobject_cast<PromoBarModel *>(bar->property("model").value<QObject *>()) : nullptr;
    }
    void stillCarousels()
    {
        QList<QQuickItem *> bars;
        findQuickItems(root(), QStringLiteral("WidgetPromoBar"), bars);
        for (QQuickItem *bar : std::as_const(bars))
            if (auto *model = qobject_cast<PromoBarModel *>(bar->property("model").value<QObject *>()))
                model->setTimer(std::make_unique<StillTimer>());
    }
    // Pictures in, counters at their values, fades and layouts over.
    void settle()
    {
        stillCarousels();
        QElapsedTimer clock;
        clock.start();
        auto loading = [this] {
            QList<QQuickItem *> all;
            collectAll(root(), all);
            for (QQuickItem *i : all) {
                if (!i->isVisible())
                    continue;
                const int status = i->property("status").toInt();
                if ((typeName(i) == QLatin1String("WidgetNetworkImage") && status == 1) || (i->inherits("QQuickImage") && status == 2))
                    return true;
            }
            return false;
        };
        do {
            QTest::qWait(20);
        } while (loading() && clock.elapsed() < 5000);
        stillCounters();
        // Fades (400 ms for a field's error) and a new scale's measuring round: over when the frames
        // stop changing. A state that never rests (a progress) is taken as it stands after the cap.
        waitForStillFrames(_shell->window(), 120, 3000);
    }

    // Measures every visible text and icon under `scope` and returns what stands out least.
    QList<Finding> measure(QQuickItem *scope)
    {
        const QSize window = _shell->window()->size();
        QList<QQuickItem *> all;
        collectAll(scope, all);
        QList<Candidate> candidates;
        QSet<QQuickItem *> inIcon;
        for (QQuickItem *item : std::as_const(all)) {
            if (!item->isVisible() || effectiveOpacity(item) < 0.05 || item->width() <= 0 || item->height() <= 0)
                continue;
            bool nested = false;
            for (QQuickItem *i = item->parentItem(); i && !nested; i = i->parentItem())
                nested = inIcon.contains(i);
            if (nested)
                continue;
            // The developer's debug icon is not part of the guest's screen.
            bool debug = false;
            for (QQuickItem *i = item; i && !debug; i = i->parentItem())
                debug = i->objectName() == QLatin1String("debugIcon");
            if (debug)
                continue;
            const bool icon = isIcon(item);
            auto *name = qobject_cast<WidgetPromoName *>(item);
            if (icon)
                inIcon.insert(item);
            else if (!name && (!isText(item) || item->property("text").toString().trimmed().isEmpty()))
                continue;
            const QRect box = visibleBox(item, window);
            if (box.width() < 2 || box.height() < 2)
                continue;
            const QList<Part> parts = name ? nameParts(name, box) : QList<Part>{Part{label(item), box, std::nullopt, {}}};
            if (!parts.isEmpty())
                candidates.append({item, box, 0, parts});
        }
        // Groups of items whose boxes keep apart, each hidden in one grab of its own.
        QList<QList<int>> groups;
        for (int c = 0; c < candidates.size(); ++c) {
            const QRect grown = candidates[c].box.adjusted(-2, -2, 2, 2);
            int g = 0;
            for (; g < groups.size(); ++g)
                if (std::none_of(groups[g].begin(), groups[g].end(), [&](int o) { return candidates[o].box.intersects(grown); }))
                    break;
            if (g == groups.size())
                groups.append(QList<int>());
            groups[g].append(c);
            candidates[c].group = g;
        }
        const QImage shown = _shell->window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        QList<QImage> hidden;
        for (const QList<int> &group : std::as_const(groups)) {
            QList<double> opacities;
            for (int c : group) {
                opacities << candidates[c].item->opacity();
                candidates[c].item->setOpacity(0);
            }
            hidden << _shell->window()->grabWindow().convertToFormat(QImage::Format_RGB32);
            for (int k = 0; k < group.size(); ++k)
                candidates[group[k]].item->setOpacity(opacities[k]);
        }
        // A second look as shown: pixels that moved on their own in between (a turning progress mark) are left out.
        const QImage again = _shell->window()->grabWindow().convertToFormat(QImage::Format_RGB32);

        QList<Finding> findings;
        for (const Candidate &c : std::as_const(candidates)) {
            const QImage &back = hidden[c.group];
            for (const Part &part : c.parts) {
                // The item's own ink: what it changes, and what stayed still between the two looks as shown.
                auto ink = [&](int x, int y) {
                    return channelDelta(shown.pixel(x, y), back.pixel(x, y)) > 8 && channelDelta(shown.pixel(x, y), again.pixel(x, y)) <= 8
                        && std::none_of(part.exclude.begin(), part.exclude.end(), [&](const QRect &r) { return r.contains(x, y); });
                };
                QRect glyphs;
                for (int y = part.box.top(); y <= part.box.bottom(); ++y)
                    for (int x = part.box.left(); x <= part.box.right(); ++x)
                        if (ink(x, y))
                            glyphs |= QRect(x, y, 1, 1);
                Finding f{part.label, 1.0, mutedOnPurpose(c.item)};
                if (!glyphs.isEmpty()) {
                    const QRect around = glyphs.adjusted(-2, -2, 2, 2) & QRect(QPoint(0, 0), shown.size());
                    const QColor background = part.background.value_or(dominant(back, around));
                    QList<double> ratios;
                    for (int y = glyphs.top(); y <= glyphs.bottom(); ++y)
                        for (int x = glyphs.left(); x <= glyphs.right(); ++x)
                            if (ink(x, y))
                                ratios << ViewLook::contrastRatio(QColor(shown.pixel(x, y)), background);
                    std::sort(ratios.begin(), ratios.end());
                    f.ratio = ratios[std::min<qsizetype>(ratios.size() - 1, qsizetype(ratios.size() * 0.98))];
                }
                findings << f;
            }
        }
        return findings;
    }

    // The state under every preset and theme: a picture of each, the table's rows, and no invisible item.
    // The state under every preset and theme, on a wide and on a square screen (the layouts differ,
    // and with them what lies behind a text): a picture of each, the table's rows, and no invisible item.
    void check(const QString &state, const std::function<QQuickItem *()> &scope)
    {
        QStringList faults;
        for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
            _shell->window()->resize(size);
            QTRY_COMPARE(root()->size(), QSizeF(size));
            const QString screen = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            for (const QString preset : {"basic", "classic", "modern"}) {
                for (const QString theme : {"light", "dark"}) {
                    service<ServiceVarnelDesign>().setDesignConfigType(preset);
                    service<ServiceVarnelDesign>().setDesignConfigColor(theme);
                    settle();
                    QQuickItem *where = scope();
                    QVERIFY2(where, qPrintable(state + " is not on screen"));
                    // Every page of the carousel in turn, when the home screen shows one with several.
                    PromoBarModel *bar = where == findQuickItem(root(), QStringLiteral("screenHome")) ? carousel() : nullptr;
                    const int pages = bar && bar->count() > 1 ? bar->count() : 1;
                    QList<Finding> findings;
                    for (int page = 0; page < pages; ++page) {
                        if (pages > 1) {
                            QMetaObject::invokeMethod(findQuickItem(root(), QStringLiteral("keyPager")), "positionViewAtIndex",
                                                      Q_ARG(int, bar->startPage() + page), Q_ARG(int, 0 /* ListView.Beginning */));
                            settle();
                        }
                        _shell->window()->grabWindow().save(QStringLiteral(DALVI_BINARY_DIR "/screens/contrast-%1-%2-%3-%4%5.png")
                                                                .arg(state, preset, theme, screen,
                                                                     pages > 1 ? QStringLiteral("-page%1").arg(page + 1) : QString()));
                        findings << measure(where);
                    }
                    QVERIFY2(!findings.isEmpty(), qPrintable(state + ": nothing measured"));
                    for (const Finding &f : findings) {
                        if (f.ratio >= comfortable && !qEnvironmentVariableIsSet("DALVI_CONTRAST_ALL"))
                            continue;
                        const QString row = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6%7")
                                                .arg(state, screen, preset, theme, f.item, QString::number(f.ratio, 'f', 2),
                                                     f.allowed ? QStringLiteral("\tmuted") : QString());
                        qInfo().noquote() << "contrast" << row;
                        _table.write(row.toUtf8() + '\n');
                        _table.flush();
                        if (f.ratio < invisible && !f.allowed)
                            faults << QStringLiteral("%1 %2 %3: %4").arg(screen, preset + QLatin1Char(' ') + theme, f.item,
                                                                        QString::number(f.ratio, 'f', 2));
                    }
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(state + QStringLiteral(" has texts or icons below 2:1:\n") + faults.join('\n')));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir().mkpath(QStringLiteral(DALVI_BINARY_DIR "/screens"));
        _table.setFileName(QStringLiteral(DALVI_BINARY_DIR "/screens/contrast.tsv"));
        QVERIFY(_table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        _table.write("state\tscreen\tpreset\ttheme\titem\tratio\n");

        QHash<QString, QByteArray> files;
        files.insert("/slide1.png", picture(1, {1200, 900}));
        files.insert("/slide2.png", picture(4, {1200, 900}));
        files.insert("/avatar.png", picture(2, {200, 200}));
        for (int i = 0; i < 6; ++i)
            files.insert(QStringLiteral("/dish%1.png").arg(i), picture(i + 3, {480, 360}));
        for (const char *preset : {"basic", "classic", "modern"})
            files.insert(QStringLiteral("/promo-%1.png").arg(preset), resourceBytes(QStringLiteral(":/assets/%1/image_promo.png").arg(preset)));
        _server = std::make_unique<FakeHttpServer>();
        _server->handler = [files](const RecordedRequest &r) {
            if (!files.contains(r.path))
                return FakeAnswer::text(404, "no");
            FakeAnswer a;
            a.contentType = "image/png";
            a.body = files.value(r.path);
            return a;
        };

        _reg = std::make_unique<ScopedRegistry>();
        _shell = std::make_unique<AppShell>();
        _shell->setWindowed(true);
        QCoro::waitFor(App::start(std::make_shared<ConfigProduct>(_dir.filePath("none.ini")), {}, _shell->hooks()));
        QVERIFY(_shell->window());
        QVERIFY(QTest::qWaitForWindowExposed(_shell->window()));
        QTRY_COMPARE(dialogs().openCount(), 1); // the start-up connect dialog
        dialogs().animated = false;
        dialogs().closeDuration = std::chrono::milliseconds(0);
        closeDialogs();
        // The status dialog names the paired restaurant.
        service<ServicePayloads>().setData(RootPayload::fromJson(Json::parse(
            R"({"seconds_left":60,"payload":{"connection":{"terminal_id":"T-1","component_name":"plugin"},"terminal_info":{"terminal":{"id":"7","name":"Касса 1"},"terminal_group":{"id":"g","name":"Зал"},"restaurant":{"name":"Белый сад","company_name":"ООО","address":"Москва"}}}})")));
        _shell->window()->resize(1920, 1080);
        QTRY_COMPARE(root()->width(), 1920.0);
    }
    void cleanup() { QVERIFY2(viewErrors().isEmpty(), qPrintable(viewErrors().join('\n'))); }
    void cleanupTestCase()
    {
        _table.close();
        _shell.reset();
        _reg.reset();
        _server.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }

    // Every state the guest meets on the home screen.
    void home_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("serviceButtons");
        const QString anonymTexts = QStringLiteral("5% баллами с каждого заказа и 300 в подарок");
        const Json client{{"name", "Александра-Виктория Константинопольская"}, {"imageUrl", url("/avatar.png").toStdString()}};
        const Json anonym{{"anonymousGreetingText", "Копите баллы"}, {"anonymousLoyaltyText", anonymTexts.toStdString()}};
        const QString qr = QStringLiteral("https:") + QStringLiteral("//join.example/card?id=42");
        Json dishes = Json::array();
        const char *names[] = {"Борщ с пампушками", "Цезарь с курицей", "Сырники со сметаной", "Паста карбонара с беконом и пармезаном"};
        for (int i = 0; i < 4; ++i)
            dishes.push_back(dish(names[i], 390 + 150 * i, i == 2 ? 0 : 250, "г", i == 2 ? QString() : url(QStringLiteral("/dish%1.png").arg(i))));

        QTest::newRow("idle") << QStringLiteral(R"({"greetingPromoImages": ["%1", "%2"]})").arg(url("/slide1.png"), url("/slide2.png"))
                              << "screenHome" << false;
        QTest::newRow("order-empty") << R"({"orderOpened": true})" << "screenHome" << false;
        {
            Json loyalty{{"clientGreetingMessage", "Рады видеть вас снова!"}, {"clientPointsTotal", 12450},
                         {"promotions", Json::array({promo("!code!MORS2!code! Второй морс — @GENERAL@в подарок@GENERAL@ к любому горячему блюду",
                                                           {"Акция", "Новинка"}, url("/promo-basic.png")),
                                                     promo("Скидка 10%\nна @SECONDARY@десерты@SECONDARY@", {"Выгодно"}, QString())})}};
            QTest::newRow("order-client-promotions") << orderWith(client, loyalty) << "screenHome" << false;
        }
        {
            Json loyalty = anonym;
            loyalty["anonymousQrData"] = qr.toStdString();
            loyalty["recommendations"] = dishes;
            loyalty["promotions"] = Json::array({promo("Кофе дня", {"Утро"}, url("/promo-classic.png"))});
            QTest::newRow("order-anonym-qr-dishes") << orderWith(nullptr, loyalty) << "screenHome" << false;
        }
        {
            Json loyalty = anonym;
            loyalty["anonymousQrData"] = "4600000123456";
            loyalty["recommendations"] = Json::array({dish("Пельмени домашние по-сибирски", 1500, 0, "г", QString())});
            QTest::newRow("order-anonym-barcode-dish") << orderWith(nullptr, loyalty) << "screenHome" << false;
        }
        {
            Json loyalty{{"bonusEarnEnabled", false},
                         {"recommendations", Json::array({dish("Том ям с креветками", 690, 400, "мл", url("/dish4.png")),
                                                          dish("Чизкейк Нью-Йорк", 350, 120, "г", QString())})}};
            QTest::newRow("order-client-dishes") << orderWith(client, loyalty) << "screenHome" << true;
        }
        QString paying = orderJson();
        paying.replace(QStringLiteral("\"orderOpened\": true"), QStringLiteral("\"orderOpened\": true, \"currentIikoScreen\": \"OrderPayScreen\""));
        QTest::newRow("payment") << paying << "paymentPanel" << false;
        QString paid = orderJson();
        paid.replace(QStringLiteral("\"status\": \"New\""), QStringLiteral("\"status\": \"Closed\""));
        QTest::newRow("paid") << paid << "paymentPanel" << false;
    }
    void home()
    {
        QFETCH(QString, context);
        QFETCH(QString, scope);
        QFETCH(bool, serviceButtons);
        closeDialogs();
        setContext(context);
        if (serviceButtons) {
            _shell->home()->onDoubleTap();
            QTRY_VERIFY(findQuickItem(root(), "serviceButtons")->isVisible());
        }
        check(QString::fromLatin1(QTest::currentDataTag()), [this, scope] { return findQuickItem(root(), scope); });
        if (serviceButtons)
            _shell->home()->onDoubleTap();
    }

    // Every dialog, over an order.
    void dialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("cancelable");
        QTest::addColumn<std::function<QObject *()>>("model");
        auto alert = [](QString title, QString message, bool error, QString debug = {}) {
            AlertRequest a;
            a.title = title;
            a.message = message;
            a.isError = error;
            a.debugMessage = debug;
            return a;
        };
        QTest::newRow("connect") << "connect" << "DialogConnect" << false
                                 << std::function<QObject *()>([] { return new DialogConnectModel; });
        QTest::newRow("connect-code-error") << "connect" << "DialogConnect" << true << std::function<QObject *()>([] {
            auto *m = new DialogConnectModel;
            m->setCode(QStringLiteral("12345"));
            m->setCodeError(true);
            return m;
        });
        QTest::newRow("pin-empty") << "settings_pin" << "DialogSettingsPin" << true << std::function<QObject *()>([] {
            return new DialogSettingsPinModel([] { return QStringLiteral("1234"); });
        });
        QTest::newRow("pin-two-digits") << "settings_pin" << "DialogSettingsPin" << true << std::function<QObject *()>([] {
            auto *m = new DialogSettingsPinModel([] { return QStringLiteral("1234"); });
            m->edit(QStringLiteral("12"));
            return m;
        });
        QTest::newRow("pin-error") << "settings_pin" << "DialogSettingsPin" << true << std::function<QObject *()>([] {
            auto *m = new DialogSettingsPinModel([] { return QStringLiteral("1234"); });
            m->edit(QStringLiteral("12"));
            m->accept();
            return m;
        });
        QTest::newRow("status") << "status" << "WidgetAlert" << true
                                << std::function<QObject *()>([] { return new WidgetAlertModel(ServiceMenu::statusAlert()); });
        QTest::newRow("alert") << "alert" << "WidgetAlert" << true << std::function<QObject *()>([=] {
            return new WidgetAlertModel(alert("Заказ оплачен", "Спасибо за заказ!", false));
        });
        QTest::newRow("alert-error") << "alert" << "WidgetAlert" << true << std::function<QObject *()>([=] {
            return new WidgetAlertModel(alert("Не удалось подключиться к интернету", "Проверьте подключение", true));
        });
        QTest::newRow("alert-debug") << "alert" << "WidgetAlert" << false << std::function<QObject *()>([=] {
            return new WidgetAlertModel(alert("Что-то пошло не так", "", true,
                                              "RequestException: GET /api/v1/payload/123 status[500] body[{\"error\":\"internal\"}]"));
        });
        QTest::newRow("confirmation") << "alert" << "WidgetAlert" << true << std::function<QObject *()>([=] {
            AlertRequest confirm = alert("Подключение", DialogConnectModel::confirmMessage(QStringLiteral("Белый сад")), false);
            confirm.buttonText = QStringLiteral("Да, подключить");
            confirm.onButtonTapResult = QStringLiteral("true");
            confirm.secondaryButtonText = QStringLiteral("Отмена");
            return new WidgetAlertModel(confirm);
        });
    }
    void dialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, view);
        QFETCH(bool, cancelable);
        QFETCH(std::function<QObject *()>, model);
        closeDialogs();
        setContext(orderJson());
        open(name, view, model(), cancelable);
        QTRY_VERIFY(findQuickItem(root(), QStringLiteral("WidgetGeneralDialog_panel")));
        QTRY_VERIFY(findQuickItem(root(), QStringLiteral("WidgetGeneralDialog_panel"))->height() > 100);
        check(QString::fromLatin1(QTest::currentDataTag()),
              [this] { return findQuickItem(root(), QStringLiteral("WidgetGeneralDialog_panel")); });
        closeDialogs();
    }
};

QTEST_MAIN(TestContrast)
#include "test_contrast.moc"
