// The carousel's pages, paging, auto-scroll and preloading, with the timer driven by the test.
#include <QSignalSpy>
#include <QTest>

#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/test_env.h"
#include "ui/promo/promo_bar_model.h"

// Lets a QList of cells travel through QVariant as a data column of cellsOfAGroup_data(). The
// macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(PromoCardCell)

namespace {
// Names count from 1, so the dish at list index 0 is "Dish 1". With n = 0 the list is empty, which
// the grouping test uses for "no dishes".
QList<Recommendation> dishes(int n)
{
    QList<Recommendation> list;
    for (int i = 1; i <= n; ++i) {
        Recommendation r;
        r.name = QStringLiteral("Dish %1").arg(i);
        r.price = Decimal::parse("100");
        list << r;
    }
    return list;
}

QList<Promotion> promos(int n)
{
    QList<Promotion> list;
    for (int i = 1; i <= n; ++i) {
        Promotion p;
        p.name = QStringLiteral("Promo %1").arg(i);
        list << p;
    }
    return list;
}

// Records what the bar asks of its timer; the test ticks it.
class FakeTimer : public PromoBarTimer {
public:
    // Counts every start, including one made while the timer already runs; that is how a restart
    // is seen.
    int starts = 0;
    bool active = false;
    std::function<void()> onTick;
    void start(std::chrono::milliseconds period, std::function<void()> tick) override
    {
        ++starts;
        active = true;
        lastPeriod = period;
        onTick = std::move(tick);
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    // Does nothing after stop(), as a real timer would, even though the last callback is still
    // stored.
    void fire() const
    {
        if (active && onTick)
            onTick();
    }
    std::chrono::milliseconds lastPeriod{0};
};

// A page view that obeys the bar at once: a jump sets the position, an animation ends on its page.
struct FakePager {
    // Runs inside the bar's emit, so the bar finds its position already moved when the signal call
    // returns. The lambdas hold this pager, so it must exist as long as the bar may send these
    // signals.
    explicit FakePager(PromoBarModel &bar) : bar(bar)
    {
        QObject::connect(&bar, &PromoBarModel::jumpRequested, &bar, [this](int page) {
            log << QStringLiteral("jump %1").arg(page);
            this->bar.setPosition(page);
        });
        QObject::connect(&bar, &PromoBarModel::animateRequested, &bar, [this](int page, int ms) {
            // Logged before the position is set: whatever the bar sends in answer to the new
            // position then comes later in the log.
            log << QStringLiteral("animate %1 %2").arg(page).arg(ms);
            this->bar.setPosition(page);
        });
    }
    PromoBarModel &bar;
    QStringList log;
};

// Writes the items as one line, for example "g4 g1 p p": a group with its number of cards,
// anything else by the first letter of its kind. It loops to count(), the real items, because
// rowCount() may be the huge unbounded number.
QString kinds(const PromoBarModel &bar)
{
    QStringList out;
    for (int i = 0; i < bar.count(); ++i) {
        const QModelIndex index = bar.index(i);
        const QString kind = bar.data(index, PromoBarModel::KindRole).toString();
        out << (kind == QStringLiteral("group")
                    ? QStringLiteral("g%1").arg(bar.data(index, PromoBarModel::CardsRole).toList().size())
                    : kind.left(1));
    }
    return out.join(QLatin1Char(' '));
}
} // namespace

class TestPromoBar : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> _env;

    // Call it before setLists(), so that the very first start reaches the fake. The bar owns the
    // timer; the returned pointer is only for looking and is valid while the bar keeps it.
    FakeTimer *fakeTimer(PromoBarModel &bar)
    {
        auto timer = std::make_unique<FakeTimer>();
        FakeTimer *raw = timer.get();
        bar.setTimer(std::move(timer));
        return raw;
    }

private slots:
    void init() { _env = std::make_unique<TestEnv>(false); }
    void cleanup() { _env.reset(); }

    void grouping_data()
    {
        QTest::addColumn<int>("recommendations");
        QTest::addColumn<int>("promotions");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("pageCount");
        // Dishes go first in groups of four, then one page per promotion: 12 / 4 = 3 groups and 3
        // promotions. From two items on, the rows are unbounded so that the carousel can turn
        // endlessly.
        QTest::newRow("12 dishes and 3 promotions: six pages") << 12 << 3 << "g4 g4 g4 p p p" << PromoBarModel::unboundedPages;
        QTest::newRow("5 dishes: four and one") << 5 << 0 << "g4 g1" << PromoBarModel::unboundedPages;
        QTest::newRow("one promotion alone: one page") << 0 << 1 << "p" << 1;
        QTest::newRow("three dishes: one page") << 3 << 0 << "g3" << 1;
        QTest::newRow("nothing") << 0 << 0 << "" << 0;
    }
    void grouping()
    {
        QFETCH(int, recommendations);
        QFETCH(int, promotions);
        QFETCH(QString, pages);
        QFETCH(int, pageCount);
        PromoBarModel bar;
        bar.setLists(promos(promotions), dishes(recommendations));
        QCOMPARE(kinds(bar), pages);
        QCOMPARE(bar.rowCount(), pageCount);
        QCOMPARE(bar.interactive(), bar.count() > 1);
        // Ten full rounds in, which leaves room to swipe backwards from the start: six items start
        // at page 60, and an empty bar at 0.
        QCOMPARE(bar.startPage(), 10 * bar.count());
    }

    void pagesRepeatEndlessly()
    {
        PromoBarModel bar;
        bar.setLists(promos(2), dishes(5)); // g4 g1 p p
        QCOMPARE(bar.data(bar.index(0), PromoBarModel::ItemIndexRole).toInt(), 0);
        // Pages map to items by remainder: with four items, page 41 is item 1 and page 43 is item
        // 3, the second promotion.
        QCOMPARE(bar.data(bar.index(41), PromoBarModel::ItemIndexRole).toInt(), 1);
        QCOMPARE(bar.data(bar.index(43), PromoBarModel::AccessibleNameRole).toString(), QStringLiteral("Promo 2"));
        QVERIFY(!bar.singlePromotion());
        bar.setLists(promos(1), {});
        QVERIFY(bar.singlePromotion());
    }

    void cellsOfAGroup_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<PromoCardCell>>("cells");
        QTest::newRow("one: centred alone") << 1 << QList<PromoCardCell>{};
        // A cell reads as card, row, column, with row 0 on top. Two cards fill only the top row;
        // the copy below is no cell but the ghost row flag checked in cellsOfAGroup().
        QTest::newRow("two: one row on top, its copy below") << 2 << QList<PromoCardCell>{{0, 0, 0}, {1, 0, 1}};
        QTest::newRow("three: first two at the bottom, the third top left")
            << 3 << QList<PromoCardCell>{{0, 1, 0}, {1, 1, 1}, {2, 0, 0}};
        QTest::newRow("four: two rows from the bottom up")
            << 4 << QList<PromoCardCell>{{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {3, 0, 1}};
    }
    void cellsOfAGroup()
    {
        QFETCH(int, size);
        QFETCH(QList<PromoCardCell>, cells);
        QCOMPARE(groupCells(size), cells);
        PromoBarModel bar;
        bar.setLists({}, dishes(size));
        QCOMPARE(bar.data(bar.index(0), PromoBarModel::GhostRowRole).toBool(), size == 2);
        QCOMPARE(bar.data(bar.index(0), PromoBarModel::SingleCardRole).toBool(), size == 1);
    }

    void positionToIndex_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("index"); // with 3 items
        // An exact half belongs to the lower page, so 2.5 is page 2 and 2.51 is page 3. With three
        // items, page 3 is item 0 again.
        QTest::newRow("2.5 stays down") << 2.5 << 2 << 2;
        QTest::newRow("2.51 goes up") << 2.51 << 3 << 0;
        QTest::newRow("start page") << 30.0 << 30 << 0;
        QTest::newRow("31.4") << 31.4 << 31 << 1;
        QTest::newRow("0") << 0.0 << 0 << 0;
    }
    void positionToIndex()
    {
        QFETCH(double, position);
        QFETCH(int, page);
        QFETCH(int, index);
        QCOMPARE(pageAt(position), page);
        PromoBarModel bar;
        bar.setLists(promos(3), {});
        bar.setPosition(position);
        QCOMPARE(bar.currentIndex(), index);
    }

    void firstTickJumpsBackThenAnimates()
    {
        PromoBarModel bar;
        FakeTimer *timer = fakeTimer(bar);
        FakePager pager(bar);
        bar.setLists(promos(3), {});
        QCOMPARE(bar.position(), 30.0);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->lastPeriod, std::chrono::milliseconds(6000));
        // Drops whatever setLists() asked of the pager, so that the log starts with the tick.
        pager.log.clear();
        timer->fire();
        // The tick first returns to the same item in the first round, as page 30 of three items is
        // item 0, and then moves on by one. The next tick is already in that round and needs no
        // jump.
        QCOMPARE(pager.log, (QStringList{QStringLiteral("jump 0"), QStringLiteral("animate 1 500")}));
        QCOMPARE(bar.currentIndex(), 1);
        timer->fire();
        QCOMPARE(pager.log.last(), QStringLiteral("animate 2 500"));
        QCOMPARE(bar.currentIndex(), 2);
    }

    void aSwipeRestartsTheSixSeconds()
    {
        PromoBarModel bar;
        FakeTimer *timer = fakeTimer(bar);
        // Two dishes make one group, so there are four items and the start page is 40.
        bar.setLists(promos(3), dishes(2));
        const int before = timer->starts;
        bar.setPosition(40.3); // dragging within the page: no restart
        QCOMPARE(timer->starts, before);
        // 40.7 rounds to page 41, and 41 leaves 1 when divided by 4. Only a change of the rounded
        // page restarts the timer, not each movement of the finger.
        bar.setPosition(40.7); // the guest swiped to the next page
        QCOMPARE(timer->starts, before + 1);
        QCOMPARE(bar.currentIndex(), 1);
    }

    void newListsKeepThePage()
    {
        PromoBarModel bar;
        FakeTimer *timer = fakeTimer(bar);
        bar.setLists(promos(3), {});
        bar.setPosition(31);
        QSignalSpy reset(&bar, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&bar, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&bar, &QAbstractItemModel::rowsRemoved);
        bar.setLists(promos(4), {});
        // The page number is kept, not moved to the new start page 40. The rows are unbounded
        // before and after, so a single dataChanged covers the new list and none are removed.
        QCOMPARE(bar.position(), 31.0);
        QVERIFY(timer->isActive());
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(changed.count(), 1);
        bar.setLists(promos(4), {}); // nothing new: nothing emitted
        QCOMPARE(changed.count(), 1);
    }

    void removingEverythingStopsQuietly()
    {
        PromoBarModel bar;
        FakeTimer *timer = fakeTimer(bar);
        FakePager pager(bar);
        bar.setLists(promos(2), dishes(3));
        bar.setLists({}, {});
        QCOMPARE(bar.rowCount(), 0);
        QCOMPARE(bar.count(), 0);
        QVERIFY(!timer->isActive());
        pager.log.clear();
        // Calls the bar directly, because the fake's fire() would stop at its inactive flag and
        // never reach the bar.
        bar.tick(); // a tick already on its way does nothing
        QVERIFY(pager.log.isEmpty());
        // Items coming back start from a fresh start page.
        bar.setLists(promos(2), {});
        // Ten rounds of two items. The page from before the removal, 30 with three items, is not
        // restored.
        QCOMPARE(bar.position(), 20.0);
        QVERIFY(timer->isActive());
    }

    // The page's frame per preset and screen shape, at the design sizes (factors of 1).
    void frame_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("indicatorOffset");
        // The side depends on the screen and not on the preset. Modern trades the rounded corners
        // for a margin of 20, and classic alone sets the indicator at 10.
        QTest::newRow("basic 4:3") << "basic" << QSize(1024, 768) << 500.0 << 16.0 << 0.0 << 20.0;
        QTest::newRow("classic 4:3") << "classic" << QSize(1024, 768) << 500.0 << 16.0 << 0.0 << 10.0;
        QTest::newRow("modern 4:3") << "modern" << QSize(1024, 768) << 500.0 << 0.0 << 20.0 << 20.0;
        QTest::newRow("basic square") << "basic" << QSize(768, 768) << 344.0 << 16.0 << 0.0 << 20.0;
        QTest::newRow("modern square") << "modern" << QSize(768, 768) << 344.0 << 0.0 << 20.0 << 20.0;
    }
    void frame()
    {
        QFETCH(QString, preset);
        QFETCH(QSize, screen);
        // This test needs the branding environment, which brings a TestEnv of its own, so the one
        // from init() goes first. cleanup() then resets an empty pointer, which does nothing.
        _env.reset();
        BrandingTestEnv branding;
        branding.env.reg().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        branding.setGeneralDesign(Json{{"preset", preset.toStdString()}});
        const DisplayMetrics metrics{double(screen.width()), double(screen.height()), 1};
        // The scale and the preset are in place before the bar is read. No lists are set, as the
        // frame doesn't depend on the items.
        service<ServiceDisplayScale>().init(&metrics);
        PromoBarModel bar;
        QTEST(bar.pageSide(), "side");
        QTEST(bar.pageRadius(), "radius");
        QTEST(bar.pageMargin(), "margin");
        QTEST(bar.indicatorOffset(), "indicatorOffset");
    }

    void hiddenBarDoesNotAdvance()
    {
        PromoBarModel bar;
        FakeTimer *timer = fakeTimer(bar);
        FakePager pager(bar);
        bar.setLists(promos(2), {});
        bar.setShown(false);
        pager.log.clear();
        // Passes whether the bar stops its timer when hidden or lets the tick come and ignores it;
        // what counts is that the pager is asked for nothing.
        timer->fire();
        QVERIFY(pager.log.isEmpty());
    }
};

// Positions, timers and item data need only a QCoreApplication, so this test runs without a
// display.
QTEST_GUILESS_MAIN(TestPromoBar)
#include "test_promo_bar.moc"
