/*
 * Checks the order panel from JSON to screen values: each test parses an order or a whole context,
 * hands it to the view builders or to a WidgetOrderModel, and compares the texts, flags and
 * colours that come out. The model tests call update() twice and watch only the signals of the
 * second call, because the list must change row by row and not be rebuilt. The price column is
 * tested as a sequence in one method, where each step starts from the controller state the step
 * before left behind. Design and scale services live in an environment that is rebuilt for each
 * data row, so a preset or a screen size set by one row can't reach the next.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "support/tools/tools_mapper.h"
#include "ui/design/view_look.h"
#include "ui/home/home_view_model.h"
#include "ui/order/widget_order_model.h"

namespace {
// Takes UTF-8 text. The tests pass the temporary result of toUtf8() straight in, which is fine
// because that temporary lives until the whole call expression ends.
Order orderOf(const char *json) { return Order::fromJson(Json::parse(json)); }
AppContext contextOf(const char *json) { return AppContext::fromJson(Json::parse(json)); }

// Each model signal as one word, in the order they came.
class ModelRecorder : public QObject {
public:
    // Attach it after the first update(), or the rows that fill the model are recorded too. The
    // recorder is the context object of every connection, so they end with it and a model may
    // outlive its recorder.
    explicit ModelRecorder(QAbstractItemModel *m)
    {
        // Both ends of the range are kept, so the test can tell one wide change from several
        // narrow ones: "changed 0-2" is not the same as "changed 0-0" and "changed 2-2".
        connect(m, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &a, const QModelIndex &b) { events << QStringLiteral("changed %1-%2").arg(a.row()).arg(b.row()); });
        connect(m, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int a, int b) { events << QStringLiteral("inserted %1-%2").arg(a).arg(b); });
        connect(m, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int a, int b) { events << QStringLiteral("removed %1-%2").arg(a).arg(b); });
        // No row of stableRows expects "reset" or "layout". They are recorded so that a model
        // falling back to a full rebuild fails the comparison instead of passing unnoticed.
        connect(m, &QAbstractItemModel::modelReset, this, [this] { events << QStringLiteral("reset"); });
        connect(m, &QAbstractItemModel::layoutChanged, this, [this] { events << QStringLiteral("layout"); });
    }
    QStringList events;
};

// Wraps ready JSON items in an opened order. An empty list gives a valid order with no items,
// which differs from a context with no order at all.
QString items(std::initializer_list<const char *> lines)
{
    QStringList parts;
    for (const char *l : lines)
        parts << l;
    return QStringLiteral(R"({"orderOpened": true, "order": {"orderItems": [%1]}})").arg(parts.join(','));
}
} // namespace

class TestOrderPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<BrandingTestEnv> _env;

private slots:
    // QtTest calls this before each data row, not once per test function, and cleanup() follows
    // even when the row failed.
    void init()
    {
        _env = std::make_unique<BrandingTestEnv>();
        // Registered lazily, so the scale service is built when something first asks for it.
        // priceColumn() relies on being able to init it with metrics halfway through the test.
        _env->env.reg().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
    }
    void cleanup() { _env.reset(); }

    void title_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("title");
        QTest::newRow("no number") << R"({})" << "ЗАКАЗ";
        // The number is a string and stays one: read as an integer, "042" would lose its leading
        // zero.
        QTest::newRow("number as received") << R"({"number": "042"})" << "ЗАКАЗ 042";
    }
    void title()
    {
        QFETCH(QString, order);
        QFETCH(QString, title);
        QCOMPARE(WidgetOrderModel::titleText(orderOf(order.toUtf8())), title);
    }

    void lineTexts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("gap");
        // Quantity 1 gives an empty text, since a single piece needs no count. The bracket goes
        // together with the blank before it, and the name is put in capitals.
        QTest::newRow("bracket at the end") << R"({"primary": {"name": "Борщ [ID 12]", "quantity": 1, "cost": 350}})"
                                            << "БОРЩ" << "" << "350" << 24;
        // The blanks around the bracket go with it, but the two words keep one blank between them.
        QTest::newRow("bracket between words") << R"({"primary": {"name": "Пицца [острая] Маргарита", "quantity": 2, "cost": "1200.5"}})"
                                               << "ПИЦЦА МАРГАРИТА" << "2" << "1 200.50" << 24;
        // Blanks at the start, at the end and doubled inside all go: " [x] Суп [1]  дня [2]"
        // becomes "СУП ДНЯ". A quantity or a price with a fraction shows two decimals, a whole one
        // shows none, so 0.5 reads "0.50" and 99 reads "99".
        QTest::newRow("two brackets and a leading one") << R"({"primary": {"name": " [x] Суп [1]  дня [2]", "quantity": 0.5, "cost": 99}})"
                                                        << "СУП ДНЯ" << "0.50" << "99" << 24;
        // The wider gap depends on the modifier being there, not on its price: this one is free
        // and still moves the gap from 24 to 34.
        QTest::newRow("product modifiers give the wider gap")
            << R"({"primary": {"name": "Чай", "quantity": 1, "cost": 100, "modifiers": [{"name": "Сахар", "quantity": 1, "cost": 0}]}})"
            << "ЧАЙ" << "" << "100" << 34;
    }
    void lineTexts()
    {
        QFETCH(QString, item);
        const OrderLineView line = OrderLineView::from(OrderItem::fromJson(Json::parse(item.toStdString())));
        QVERIFY(!line.compound);
        // QTEST compares with the named column of the current row, so the names here must match
        // those in lineTexts_data() exactly.
        QTEST(line.head.name, "name");
        QTEST(line.head.quantity, "quantity");
        QTEST(line.head.price, "price");
        QTEST(line.gapAfter, "gap");
    }

    void modifierRows_data()
    {
        QTest::addColumn<QString>("modifier");
        QTest::addColumn<bool>("showPrice");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("accent");
        // Unlike a product line, a modifier shows its quantity even when it is 1. A free one still
        // shows its price, as "0", without the accent.
        QTest::newRow("free, quantity 1: no plus") << R"({"name": "Лёд", "quantity": 1, "cost": 0})" << true << "1" << "0" << false;
        // The price is the modifier's cost as received, not multiplied by the quantity: 2 pieces
        // at cost 1500 read "+ 1 500" and not "+ 3 000".
        QTest::newRow("paid") << R"({"name": "Сыр", "quantity": 2, "cost": 1500})" << true << "2" << "+ 1 500" << true;
        // Quantity 0 outweighs the cost: the 30 is neither shown nor accented.
        QTest::newRow("quantity 0: name only") << R"({"name": "Соус", "quantity": 0, "cost": 30})" << false << "" << "" << false;
    }
    void modifierRows()
    {
        QFETCH(QString, modifier);
        const auto rows = OrderLineView::modifierRows({ModifierItem::fromJson(Json::parse(modifier.toStdString()))});
        QCOMPARE(rows.size(), 1);
        QTEST(rows[0].showPrice, "showPrice");
        QTEST(rows[0].quantity, "quantity");
        QTEST(rows[0].price, "price");
        QTEST(rows[0].accent, "accent");
    }

    // A line is compound when it has a real secondary product. The head then carries only the
    // name, and each half shows its own price in its own row: 500 and 300 here, with no sum at the
    // head.
    void compoundLine()
    {
        const OrderLineView line = OrderLineView::from(OrderItem::fromJson(Json::parse(R"({
            "primary": {"name": "Пицца 30 см", "quantity": 1, "cost": 500, "modifiers": [{"name": "Сыр", "quantity": 1, "cost": 50}]},
            "secondary": {"name": "Пицца 20 см", "quantity": 1, "cost": 300},
            "modifiers": [{"name": "Борт", "quantity": 1, "cost": 70}]})")));
        QVERIFY(line.compound);
        QCOMPARE(line.head, (ProductRowView{"ПИЦЦА 30 СМ", "", ""}));
        // Only the line's own modifiers under the head; the primary's go under its own row.
        QCOMPARE(line.modifiers.size(), 1);
        QCOMPARE(line.modifiers[0].name, "БОРТ");
        QCOMPARE(line.primary, (ProductRowView{"ПИЦЦА 30 СМ", "", "500"}));
        QCOMPARE(line.primaryModifiers.size(), 1);
        QCOMPARE(line.secondary, (ProductRowView{"ПИЦЦА 20 СМ", "", "300"}));
        QVERIFY(line.secondaryModifiers.isEmpty());

        // An empty secondary product is no compound: the primary's modifiers follow the line's.
        const OrderLineView plain = OrderLineView::from(OrderItem::fromJson(Json::parse(R"({
            "primary": {"name": "Суп", "quantity": 1, "cost": 100, "modifiers": [{"name": "Хлеб", "quantity": 1, "cost": 0}]},
            "secondary": {"name": "", "quantity": 1, "price": 0},
            "modifiers": [{"name": "Зелень", "quantity": 1, "cost": 0}]})")));
        // The secondary object is present and has quantity 1, but its name is empty, and that
        // makes it count as no product. The line is then laid out as a plain one, with the price
        // back at the head.
        QVERIFY(!plain.compound);
        QCOMPARE(plain.head.price, "100");
        QCOMPARE(plain.modifiers.size(), 2);
        // Order matters here: the line's own modifier comes first, then the primary product's.
        QCOMPARE(plain.modifiers[0].name, "ЗЕЛЕНЬ");
        QCOMPARE(plain.modifiers[1].name, "ХЛЕБ");
    }

    // Lists the exact signals an update may send. Views keep the delegates of untouched rows, so
    // the model has to name the smallest change and not reset itself.
    void stableRows_data()
    {
        const char *soup = R"({"primary": {"name": "Суп", "quantity": 1, "cost": 100}})";
        const char *soup2 = R"({"primary": {"name": "Суп", "quantity": 2, "cost": 200}})";
        const char *tea = R"({"primary": {"name": "Чай", "quantity": 1, "cost": 50}})";
        const char *cake = R"({"primary": {"name": "Торт", "quantity": 1, "cost": 300}})";
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("same lines") << items({soup, tea}) << items({soup, tea}) << QStringList();
        // Only the discount differs, and that belongs to the summary, so the lines stay silent.
        // Both items go into one arg() call, which fills the two markers in a single pass and
        // never searches the inserted JSON for more.
        QTest::newRow("same lines, other totals") << items({soup, tea})
            << QStringLiteral(R"({"orderOpened": true, "order": {"discountAmount": 10, "orderItems": [%1,%2]}})").arg(soup, tea)
            << QStringList();
        QTest::newRow("one line changes") << items({soup, tea, cake}) << items({soup2, tea, cake}) << QStringList{"changed 0-0"};
        // The last row becomes a copy of what row 0 held before. It is still reported as changed
        // in place, not as a move, and the untouched row 1 splits the report in two.
        QTest::newRow("two apart change") << items({soup, tea, cake}) << items({soup2, tea, soup}) << QStringList{"changed 0-0", "changed 2-2"};
        QTest::newRow("appended") << items({soup, tea}) << items({soup, tea, cake}) << QStringList{"inserted 2-2"};
        // The cake moves from row 1 to row 2 without a change of its own. Comparing row by row
        // from the top would give "changed 1-1" and "inserted 2-2" instead.
        QTest::newRow("inserted in the middle") << items({soup, cake}) << items({soup, tea, cake}) << QStringList{"inserted 1-1"};
        QTest::newRow("removed in the middle") << items({soup, tea, cake}) << items({soup, cake}) << QStringList{"removed 1-1"};
        // A context without an order empties the list by one removal that covers both rows, again
        // without a reset.
        QTest::newRow("emptied") << items({soup, tea}) << QStringLiteral(R"({"orderOpened": false})") << QStringList{"removed 0-1"};
        // The change is reported before the insertion, so its row number is valid in the list as
        // it stood at that moment.
        QTest::newRow("changed and appended") << items({soup}) << items({soup2, tea}) << QStringList{"changed 0-0", "inserted 1-1"};
    }
    void stableRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        WidgetOrderModel panel;
        panel.update(contextOf(before.toUtf8()));
        // Created between the two updates, so only what the second one sends is recorded.
        ModelRecorder recorder(panel.lines());
        panel.update(contextOf(after.toUtf8()));
        QTEST(recorder.events, "events");
        // The signals alone don't prove the result, so the row count is checked too. With no order
        // in the context, the default Order stands in and zero rows are expected.
        QCOMPARE(panel.lines()->rowCount(), int(contextOf(after.toUtf8()).order.value_or(Order()).orderItems.size()));
    }

    // Feeds the very same context twice. The spies start after the first update, whose signals are
    // legitimate.
    void unchangedContextEmitsNothing()
    {
        const auto context = contextOf(items({R"({"primary": {"name": "Суп", "quantity": 1, "cost": 100}})"}).toUtf8());
        WidgetOrderModel panel;
        panel.update(context);
        QSignalSpy title(&panel, &WidgetOrderModel::titleChanged);
        QSignalSpy promo(&panel, &WidgetOrderModel::promoChanged);
        QSignalSpy summary(&panel, &WidgetOrderModel::summaryChanged);
        ModelRecorder recorder(panel.lines());
        panel.update(context);
        // Counts can't be negative, so a sum of 0 means that none of the three signals came.
        QCOMPARE(title.count() + promo.count() + summary.count(), 0);
        QVERIFY(recorder.events.isEmpty());
    }

    // The column is as wide as its widest cell, which is known only when all expected cells have
    // reported. Until then minWidth() holds the fallback, so the column doesn't jump with each
    // report.
    void priceColumn()
    {
        TestEnv &env = _env->env;
        WidgetOrderModel panel;
        auto *controller = panel.priceWidth();
        // Two lines, one with a line modifier: three cells expected.
        panel.update(contextOf(items({R"({"primary": {"name": "Суп", "quantity": 1, "cost": 100}, "modifiers": [{"name": "Хлеб", "quantity": 1, "cost": 0}]})",
                                      R"({"primary": {"name": "Чай", "quantity": 1, "cost": 50}})"}).toUtf8()));
        QCOMPARE(controller->expectedCount(), 3);
        QCOMPARE(controller->minWidth(), 70.0);
        QSignalSpy completed(controller, &WidgetOrderItemPriceWidthController::completed);
        controller->checkWidth(80);
        // The widest cell so far, yet the column stays at 70 because one of the three reports is
        // still due.
        controller->checkWidth(95.5);
        QVERIFY(!controller->isComplete());
        QCOMPARE(controller->minWidth(), 70.0);
        // The narrowest cell comes last and completes the round. The result is the largest of 80,
        // 95.5 and 72, not the latest.
        controller->checkWidth(72);
        QVERIFY(controller->isComplete());
        QCOMPARE(completed.count(), 1);
        QCOMPARE(controller->minWidth(), 95.5);
        QVERIFY(env.logContains("Orders fullCreated maxWidth[95.5]"));
        // Rebuilt cells report again: ignored until the next reset.
        controller->checkWidth(200);
        // Both the width and the signal count are checked: a late report must neither widen the
        // column nor announce completion again.
        QCOMPARE(controller->maxWidth(), 95.5);
        QCOMPARE(completed.count(), 1);

        // A new parameter measures afresh; cells never measured keep the fallback.
        panel.update(contextOf(items({R"({"primary": {"name": "Суп", "quantity": 1, "cost": 100}})"}).toUtf8()));
        // One plain line is now expected and nothing has reported yet, so the 95.5 of the former
        // round is gone.
        QVERIFY(!controller->isComplete());
        QCOMPARE(controller->minWidth(), 70.0);

        // The fallback is 70 design widths.
        const DisplayMetrics metrics{1920, 1080, 1};
        service<ServiceDisplayScale>().init(&metrics);
        // No update came between the init and this check, so the fallback follows the scale when
        // it is read: 70 * 1.875 = 131.25.
        QCOMPARE(controller->minWidth(), 70 * 1.875);

        // A new scale makes every text wider or narrower: a completed column measures again.
        panel.update(contextOf(items({R"({"primary": {"name": "Суп", "quantity": 1, "cost": 100}})"}).toUtf8()));
        controller->checkWidth(90);
        QVERIFY(controller->isComplete());
        // The generation numbers the measuring rounds. It is kept here to prove that restyle()
        // opens exactly one new round.
        const int round = controller->generation();
        panel.restyle(std::nullopt);
        QVERIFY(!controller->isComplete());
        QCOMPARE(controller->generation(), round + 1);
        // restyle() keeps the number of expected cells, as the lines themselves did not change.
        // One report is therefore enough to complete the new round.
        QCOMPARE(controller->expectedCount(), 1);
        controller->checkWidth(150);
        QCOMPARE(controller->minWidth(), 150.0);

        // Measured zero widths complete with "null".
        panel.update(contextOf(items({R"({"primary": {"name": "Суп", "quantity": 1, "cost": 100}})"}).toUtf8()));
        controller->checkWidth(0);
        QVERIFY(env.logContains("Orders fullCreated maxWidth[null]"));
        // The round is complete, but a width of 0 would hide the prices, so the fallback applies
        // again.
        QCOMPARE(controller->minWidth(), 70 * 1.875);
    }

    void summary_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("points");
        QTest::addColumn<bool>("pointsAccent");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("totalDecimals");
        // Shared by the three rounding rows: 1000.50 for the dish, less 100 discount, less 50.25
        // points, leaves 850.25 before rounding.
        const char *order = R"("order": {"discountAmount": 100, "loyalty": {"orderPointsSpent": 50.25},
                                "orderItems": [{"primary": {"name": "Стейк", "quantity": 1, "cost": "1000.50"}}]})";
        // "Down" gives 850 and "Up" gives 851, both without decimals, while "None" keeps 850.25
        // with two. The amount above the total is not rounded under any of the rules.
        QTest::newRow("rule down") << QStringLiteral(R"({"roundingRule": "Down", %1})").arg(order) << "1 000.50" << 100.0 << "\u2014" << "50.25" << true << 850.0 << 0;
        QTest::newRow("rule up") << QStringLiteral(R"({"roundingRule": "Up", %1})").arg(order) << "1 000.50" << 100.0 << "\u2014" << "50.25" << true << 851.0 << 0;
        QTest::newRow("rule none") << QStringLiteral(R"({"roundingRule": "None", %1})").arg(order) << "1 000.50" << 100.0 << "\u2014" << "50.25" << true << 850.25 << 2;
        // The empty string stands for no context at all, see summary(). Zero values carry neither
        // a prefix nor an accent.
        QTest::newRow("empty order") << "" << "0" << 0.0 << "" << "0" << false << 0.0 << 0;
        // 12345.5 less 0.5 is exactly 12345, so the total needs no decimals. Half a point is still
        // above zero and gets the accent.
        QTest::newRow("big total, half a point")
            << R"({"order": {"loyalty": {"orderPointsSpent": 0.5}, "orderItems": [{"primary": {"name": "Банкет", "quantity": 1, "cost": "12345.5"}}]}})"
            << "12 345.50" << 0.0 << "" << "0.50" << true << 12345.0 << 0;
    }
    void summary()
    {
        QFETCH(QString, context);
        WidgetOrderModel panel;
        // update() takes an optional, and nullopt is the state before any context has come.
        panel.update(context.isEmpty() ? std::nullopt : std::optional(contextOf(context.toUtf8())));
        const OrderSummaryView &s = panel.summaryView();
        QTEST(s.amountText, "amount");
        QTEST(s.discount, "discount");
        QTEST(s.discountPrefix, "prefix");
        // Has no column of its own, because it follows from the discount: accented exactly when it
        // is above zero.
        QCOMPARE(s.discountAccent, s.discount > 0);
        QTEST(s.pointsText, "points");
        QTEST(s.pointsAccent, "pointsAccent");
        QTEST(s.total, "total");
        QTEST(s.totalDecimals, "totalDecimals");
        QCOMPARE(panel.summary().value("totalLabel").toString(), "ИТОГО");
    }

    void counterTexts()
    {
        // The total groups with a point, the discount with a blank.
        QCOMPARE(ToolsMapper::animatedNumberText(12345, 0, "."), "12.345");
        // Below a thousand there is nothing to group, so the only point here is the decimal one.
        QCOMPARE(ToolsMapper::animatedNumberText(850.25, 2, "."), "850.25");
        QCOMPARE(ToolsMapper::animatedNumberText(1500, 0, " "), "1 500");
    }

    void promo_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("pointsCard");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<bool>("promotionsActive");
        QTest::addColumn<QString>("pointsTitle");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("pointsActive");
        // The card is hidden, but its texts are filled all the same, with the wording for a guest
        // without a client.
        QTest::newRow("loyalty off") << R"({})" << false << false << "0" << false << "ВЫ МОГЛИ БЫ НАКОПИТЬ" << "" << false;
        // bonusEarnEnabled is absent, so the block shows without the points card. The number of
        // applied promotions, not the card, decides whether promotions are active.
        QTest::newRow("promotions only") << R"({"loyalty": {"loyaltyEnabled": true, "promotionsApplied": 2}})"
                                         << true << false << "2" << true << "ВЫ МОГЛИ БЫ НАКОПИТЬ" << "" << false;
        QTest::newRow("anonymous with points") << R"({"loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": true, "orderPointsEarned": 40}})"
                                               << true << true << "0" << false << "ВЫ МОГЛИ БЫ НАКОПИТЬ" << "+ " << true;
        // A client in the order changes the title from what could have been earned to what will
        // be. The card stays although nothing is earned, only without the plus and not active.
        QTest::newRow("client, nothing earned") << R"({"client": {"name": "Анна"}, "loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": true}})"
                                                << true << true << "0" << false << "НАЧИСЛИТСЯ БАЛЛОВ" << "" << false;
    }
    void promo()
    {
        QFETCH(QString, order);
        const OrderPromoView p = OrderPromoView::from(orderOf(order.toUtf8()));
        QTEST(p.visible, "visible");
        QTEST(p.pointsCard, "pointsCard");
        QTEST(p.promotionsApplied, "applied");
        QTEST(p.promotionsActive, "promotionsActive");
        QTEST(p.pointsTitle, "pointsTitle");
        QTEST(p.pointsPrefix, "prefix");
        QTEST(p.pointsActive, "pointsActive");
    }

    void looks_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("muted");
        QTest::addColumn<double>("modifiersDivider");
        QTest::newRow("basic light") << "basic" << "light" << "#ff1e1e" << "#43af00" << "#d8d8d8" << 1.0;
        QTest::newRow("classic dark") << "classic" << "dark" << "#d1b155" << "#625225" << "#808080" << 1.5;
        QTest::newRow("modern light") << "modern" << "light" << "#ff6060" << "#ffdc60" << "#583030" << 1.0;
        QTest::newRow("modern dark") << "modern" << "dark" << "#490606" << "#f0f0f0" << "#f0f0f0" << 1.0;
    }
    void looks()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        // buildLook() is static and takes no arguments: it reads the preset and the theme from the
        // design service, so both must be set before it is called.
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        service<ServiceVarnelDesign>().setDesignConfigColor(theme);
        const QVariantMap look = WidgetOrderModel::buildLook();
        // name() gives "#rrggbb" without alpha. A missing key yields an invalid colour, which
        // reads "#000000", and no row expects that, so a lost entry fails here.
        QTEST(look.value("barColor").value<QColor>().name(), "bar");
        QTEST(look.value("summaryAccent").toMap().value("color").value<QColor>().name(), "accent");
        QTEST(look.value("summaryMuted").toMap().value("color").value<QColor>().name(), "muted");
        QTEST(look.value("modifiersDividerThickness").toDouble(), "modifiersDivider");
        QCOMPARE(look.value("currency").toString(), " ₽");
        // pixelSize() is -1 for a font sized in points, so this also proves that the title's size
        // is set in pixels.
        QVERIFY(look.value("title").toMap().value("font").value<QFont>().pixelSize() > 30);
    }

    // A card that carries news (promotions applied, points to come) must read clearly in every
    // preset and theme, and so must the service icons on the bar and the modifiers' prices on the
    // page; the idle cards are greyed out on purpose.
    void cardTextsStandOut_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        // Crosses three presets with two themes into six named rows, such as "classic dark", so a
        // failure says which combination it is.
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                QTest::addRow("%s %s", preset, theme) << preset << theme;
    }
    void cardTextsStandOut()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        service<ServiceVarnelDesign>().setDesignConfigType(preset);
        service<ServiceVarnelDesign>().setDesignConfigColor(theme);
        const QVariantMap look = WidgetOrderModel::buildLook();
        for (const QString card : {"promotionsActive", "pointsActive"}) {
            // The keys are built from the card's name: "pointsActive" leads to "pointsActiveColor"
            // for the back and "pointsActiveText" for the text.
            const QColor back = look.value(card + "Color").value<QColor>();
            const QColor fore = look.value(card + "Text").value<QColor>();
            const double ratio = ViewLook::contrastRatio(fore, back);
            // The message names both colours and the ratio, as a bare failed check would not show
            // which pair is too close. The first arg() call fills three markers at once and the
            // second the remaining one.
            QVERIFY2(ratio >= 2.0, qPrintable(QStringLiteral("%1: %2 on %3, contrast %4").arg(card, fore.name(), back.name()).arg(ratio)));
        }
        // The service icons on the bar, and a modifier's price on the page.
        const QColor page = HomeViewModel::buildLook().value("pageColor").value<QColor>();
        // Each mark is a name for the message, the colour drawn and the colour behind it. The
        // icons are measured against the bar, the two prices against the page.
        const QList<std::tuple<QString, QColor, QColor>> marks{
            {"iconColor", look.value("iconColor").value<QColor>(), look.value("barColor").value<QColor>()},
            {"modifierPriceAccent", look.value("modifierPriceAccent").toMap().value("color").value<QColor>(), page},
            {"modifierPrice", look.value("modifierPrice").toMap().value("color").value<QColor>(), page}};
        for (const auto &[name, fore, back] : marks) {
            const double ratio = ViewLook::contrastRatio(fore, back);
            QVERIFY2(ratio >= 2.0, qPrintable(QStringLiteral("%1: %2 on %3, contrast %4").arg(name, fore.name(), back.name()).arg(ratio)));
        }
    }
};

// The looks hold QFont values, which need a QGuiApplication, so the variant without a GUI won't do
// here.
QTEST_MAIN(TestOrderPanel)
#include "test_order_panel.moc"
