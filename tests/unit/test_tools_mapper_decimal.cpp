/*
 * Checks money rounding, price texts, points conversion and order totals, on exact decimals and,
 * where a matching function exists, on doubles too. Most tests come as a pair: a slot ending in
 * _data fills a table, and Qt runs the slot of the same name once for each row. Values enter as
 * text so that they reach the decimal type without a trip through binary fractions. The total test
 * also chains the steps, from payable total to decimal places to displayed text.
 */
#include <QtTest>

#include "app/tools/tools_mapper_decimal.h"
#include "support/tools/tools_mapper.h"

namespace {

Decimal dec(const char *text) { return Decimal::parse(text); }

// Builds an order whose whole value sits in the primary cost of one item, so the total is lines
// minus discount minus points. Points stay a double here, since the order field takes them that
// way; the other two amounts are parsed from text.
Order orderWorth(const char *lines, const char *discount, double pointsSpent)
{
    Order o;
    OrderItem item;
    item.primary.cost = dec(lines);
    o.orderItems << item;
    o.discountAmount = dec(discount);
    o.loyalty.orderPointsSpent = pointsSpent;
    return o;
}

} // namespace

class TestToolsMapperDecimal : public QObject {
    Q_OBJECT
private slots:
    // Rounding follows the number line, not the distance from zero: down goes toward minus
    // infinity and up toward plus infinity. So -12.01 gives -13 for down and -12 for up, while
    // 12.01 gives 12 and 13. Whole values such as 120.00 do not move under either rule.
    void roundByRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("none");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("up");
        // The "none" column reads 1999.5 because toString drops trailing zeros, even though the
        // value keeps its scale of 2.
        QTest::newRow("1999.50") << "1999.50" << "1999.5" << "1999" << "2000";
        QTest::newRow("12.99") << "12.99" << "12.99" << "12" << "13";
        QTest::newRow("12.01") << "12.01" << "12.01" << "12" << "13";
        QTest::newRow("-12.01") << "-12.01" << "-12.01" << "-13" << "-12";
        QTest::newRow("-12.99") << "-12.99" << "-12.99" << "-13" << "-12";
        QTest::newRow("whole stays") << "120.00" << "120" << "120" << "120";
        QTest::newRow("zero") << "0" << "0" << "0" << "0";
    }
    void roundByRule()
    {
        QFETCH(QString, value);
        const Decimal d = Decimal::parse(value);
        // QTEST compares with the named column of the current row, so the expected texts need no
        // QFETCH.
        QTEST(ToolsMapperDecimal::roundByRule(d, RoundingRule::none).toString(), "none");
        QTEST(ToolsMapperDecimal::roundByRule(d, RoundingRule::down).toString(), "down");
        QTEST(ToolsMapperDecimal::roundByRule(d, RoundingRule::up).toString(), "up");
        QCOMPARE(ToolsMapperDecimal::roundByRule(d, RoundingRule::none).scale(), d.scale()); // 1999.50 stays 1999.50
    }

    // The value is rounded to cents first, and then the answer is 0 for a whole result and 2 for
    // one with cents. 100.004 becomes 100.00 and gives 0, 100.005 becomes 100.01 and gives 2, and
    // 99.999 becomes 100.00 and gives 0. One place is not an expected answer: 100.5 gives 2.
    void decimalPlaces_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::newRow("100.00") << "100.00" << 0;
        QTest::newRow("100.004 rounds to whole") << "100.004" << 0;
        QTest::newRow("100.005 rounds up to a cent") << "100.005" << 2;
        QTest::newRow("100.5") << "100.5" << 2;
        QTest::newRow("whole") << "7" << 0;
        QTest::newRow("negative fraction") << "-0.5" << 2;
        QTest::newRow("99.999 rounds to whole") << "99.999" << 0;
    }
    void decimalPlaces()
    {
        QFETCH(QString, value);
        QTEST(ToolsMapperDecimal::decimalPlaces(Decimal::parse(value)), "places");
    }

    // Every example holds for exact decimals and for real numbers alike.
    void priceTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("twoAfterDot");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("optionalDot");
        QTest::newRow("0") << "0" << "0.00" << "0.00" << "0";
        QTest::newRow("5") << "5" << "5.00" << "5.00" << "5";
        QTest::newRow("1234") << "1234" << "1234.00" << "1 234.00" << "1 234";
        QTest::newRow("1234.5") << "1234.5" << "1234.50" << "1 234.50" << "1 234.50";
        // Digits after the second decimal are cut, so .891 becomes .89, and the whole part is
        // grouped in threes from the right.
        QTest::newRow("1234567.891 cut") << "1234567.891" << "1234567.89" << "1 234 567.89" << "1 234 567.89";
        QTest::newRow("999.999 cut, never rounded") << "999.999" << "999.99" << "999.99" << "999.99";
        QTest::newRow("0.999 cut") << "0.999" << "0.99" << "0.99" << "0.99";
        QTest::newRow("100.00") << "100.00" << "100.00" << "100.00" << "100";
        QTest::newRow("100.10") << "100.10" << "100.10" << "100.10" << "100.10";
        QTest::newRow("0.5") << "0.5" << "0.50" << "0.50" << "0.50";
        QTest::newRow("0.07") << "0.07" << "0.07" << "0.07" << "0.07";
        QTest::newRow("12.349") << "12.349" << "12.34" << "12.34" << "12.34";
        QTest::newRow("-12.349 toward zero") << "-12.349" << "-12.34" << "-12.34" << "-12.34";
        // The grouping puts a blank before each full group of three digits, even when just the
        // minus stands in front. Hence "- 100" for three digits but "-1 000" for four.
        QTest::newRow("-100 keeps a blank after the minus") << "-100" << "-100.00" << "- 100.00" << "- 100";
        QTest::newRow("-1000") << "-1000" << "-1000.00" << "-1 000.00" << "-1 000";
        QTest::newRow("-100000") << "-100000" << "-100000.00" << "- 100 000.00" << "- 100 000";
        // The cut leaves zero, and the minus must go with it: "-0.00" would fail here.
        QTest::newRow("tiny negative is zero") << "-0.001" << "0.00" << "0.00" << "0";
        QTest::newRow("million") << "1000000" << "1000000.00" << "1 000 000.00" << "1 000 000";
    }
    void priceTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, twoAfterDot);
        QFETCH(QString, grouped);
        QFETCH(QString, optionalDot);
        const Decimal d = Decimal::parse(value);
        QCOMPARE(ToolsMapperDecimal::twoAfterDot(d), twoAfterDot);
        QCOMPARE(ToolsMapperDecimal::roundPrice_twoAfterDot(d), grouped);
        QCOMPARE(ToolsMapperDecimal::roundPrice_optionalDot(d), optionalDot);
        // The same expectations are now applied to the nearest double. The double for 100.10 lies
        // slightly below it, at 100.0999..., so cutting its raw binary value would show 100.09
        // where the table demands 100.10.
        const double x = value.toDouble();
        QCOMPARE(ToolsMapper::twoAfterDot(x), twoAfterDot);
        QCOMPARE(ToolsMapper::roundPrice_twoAfterDot(x), grouped);
        QCOMPARE(ToolsMapper::roundPrice_optionalDot(x), optionalDot);
    }

    // Unlike the price texts above, this formatter rounds to the given precision: 99.996 with two
    // places becomes 100.00 instead of 99.99. It also adds no separator straight after a minus, so
    // -100 stays "-100".
    void animatedNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("total 1234 with a point") << 1234.0 << 0 << "." << "1.234";
        QTest::newRow("total 12345") << 12345.0 << 0 << "." << "12.345";
        // The separator applies to thousands only; the decimal mark stays a point, so both look
        // alike in 1.234.50.
        QTest::newRow("total 1234.5 under none") << 1234.5 << 2 << "." << "1.234.50";
        QTest::newRow("discount with a blank") << 1234567.891 << 2 << " " << "1 234 567.89";
        QTest::newRow("three digits stay") << 150.0 << 0 << " " << "150";
        QTest::newRow("minus not grouped") << -1234.0 << 0 << " " << "-1 234";
        QTest::newRow("minus before three digits") << -100.0 << 0 << " " << "-100";
        QTest::newRow("fixed rounding mid-count") << 99.996 << 2 << " " << "100.00";
        QTest::newRow("zero") << 0.0 << 2 << " " << "0.00";
    }
    void animatedNumberText()
    {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(QString, separator);
        QTEST(ToolsMapper::animatedNumberText(value, precision, separator), "text");
    }

    // Points become an amount with exactly two decimals. 10.126 is 1012.6 hundredths and rounds to
    // 1013, shown as 10.13. The double nearest to 2.675 is a little smaller than that, so it
    // rounds to 267 and not 268.
    void pointsToMoney_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("unscaled");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("50.25") << 50.25 << "5025" << "50.25";
        QTest::newRow("0.5 has two places") << 0.5 << "50" << "0.5";
        QTest::newRow("whole") << 10.0 << "1000" << "10";
        QTest::newRow("three decimals round") << 10.126 << "1013" << "10.13";
        QTest::newRow("binary 2.675 is below the half") << 2.675 << "267" << "2.67";
        QTest::newRow("zero") << 0.0 << "0" << "0";
    }
    void pointsToMoney()
    {
        QFETCH(double, points);
        QFETCH(QString, unscaled);
        QFETCH(QString, canonical);
        const Decimal d = ToolsMapperDecimal::pointsToMoney(points);
        // Checking the unscaled integer and the scale separately catches what toString hides: 0.5
        // must be stored as 50 at scale 2, although it prints as 0.5.
        QCOMPARE(QString::fromStdString(d.unscaled().str()), unscaled);
        QCOMPARE(d.scale(), 2);
        QCOMPARE(d.toString(), canonical);
    }

    // The expected totals come from 1000.50 - 100 - 50.25 = 850.25. Down gives 850, up gives 851,
    // and none keeps the cents.
    void payableTotal_data()
    {
        QTest::addColumn<int>("rule"); // -1: no context
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        QTest::newRow("down") << int(RoundingRule::down) << "850" << 0 << "850";
        QTest::newRow("up") << int(RoundingRule::up) << "851" << 0 << "851";
        QTest::newRow("none") << int(RoundingRule::none) << "850.25" << 2 << "850.25";
        QTest::newRow("no context rounds down") << -1 << "850" << 0 << "850";
    }
    void payableTotal()
    {
        QFETCH(int, rule);
        QFETCH(QString, total);
        QFETCH(int, places);
        QFETCH(QString, shown);
        // Lines worth 1000.50, discount 100, points spent 50.25.
        const Order order = orderWorth("1000.50", "100", 50.25);
        // The table column is a plain int, so -1 stands for a missing rule and turns into an empty
        // optional; other numbers are cast back to the enum.
        const auto contextRule = rule < 0 ? std::nullopt : std::optional<RoundingRule>(RoundingRule(rule));
        const Decimal t = ToolsMapperDecimal::payableTotal(order, contextRule);
        QCOMPARE(t.toString(), total);
        QCOMPARE(ToolsMapperDecimal::decimalPlaces(t), places);
        // The places found for the total serve as the display precision, so 850 appears without
        // cents and 850.25 with them.
        QCOMPARE(ToolsMapper::animatedNumberText(t.toDouble(), places, "."), shown);
    }

    void payableTotalEdges()
    {
        // An empty order without a context must total zero. The empty optional is given its type,
        // which says that the context is absent and not just the rule.
        QCOMPARE(ToolsMapperDecimal::payableTotal(Order(), std::optional<AppContext>()), Decimal(0));
        // Points 0.5 reduce the total by 0.50 before rounding.
        QCOMPARE(ToolsMapperDecimal::payableTotal(orderWorth("100", "0", 0.5), RoundingRule::none).toString(), "99.5");
        QCOMPARE(ToolsMapperDecimal::payableTotal(orderWorth("100", "0", 0.5), RoundingRule::down).toString(), "99");
        // The context's rule applies when there is a context.
        AppContext context;
        // Up is chosen because it differs from the fallback: 10.01 gives 11 here but would give 10
        // if the context were ignored and the total rounded down.
        context.roundingRule = RoundingRule::up;
        QCOMPARE(ToolsMapperDecimal::payableTotal(orderWorth("10.01", "0", 0), context).toString(), "11");
        // Exact: ten lines of 0.1 are 1, not 0.9999999.
        Order tenths;
        for (int i = 0; i < 10; ++i) {
            OrderItem item;
            item.primary.cost = dec("0.1");
            tenths.orderItems << item;
        }
        // Rounding down exposes the smallest shortfall, since a sum just under 1 would come out as
        // 0.
        QCOMPARE(ToolsMapperDecimal::payableTotal(tenths, RoundingRule::down).toString(), "1");
    }
};

// Provides a main with a core application and no GUI. The .moc include has to follow because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestToolsMapperDecimal)
#include "test_tools_mapper_decimal.moc"
