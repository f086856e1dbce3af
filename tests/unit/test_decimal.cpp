/*
 * Checks a decimal number type that keeps an unscaled integer of any size together with a count of
 * decimal places. Text and doubles are turned into this pair, arithmetic and comparison bring two
 * values to a common scale, and rounding cuts places off. Results are checked mainly through
 * toString(), which drops trailing zeros, so equal values give equal text whatever their scale.
 * The rows concentrate on signs, on scales that differ and on numbers too long for 64 bits.
 */
#include <QtTest>

#include "app/tools/decimal.h"

class TestDecimal : public QObject {
    Q_OBJECT
private slots:
    // The value is the unscaled number divided by ten to the power of the scale: 12.50 is stored
    // as 1250 with scale 2. Only the canonical text drops the last zero.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unscaled");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("integer") << "120" << "120" << 0 << "120";
        QTest::newRow("keeps its scale") << "12.50" << "1250" << 2 << "12.5";
        // Read as octal, 075 would be 61.
        QTest::newRow("leading zeros are decimal, not octal") << "075" << "75" << 0 << "75";
        QTest::newRow("leading zeros with fraction") << "0009.90" << "990" << 2 << "9.9";
        QTest::newRow("negative") << "-0.07" << "-7" << 2 << "-0.07";
        QTest::newRow("plus sign") << "+3" << "3" << 0 << "3";
        QTest::newRow("no whole digits") << ".5" << "5" << 1 << "0.5";
        QTest::newRow("no fraction digits") << "5." << "5" << 0 << "5";
        QTest::newRow("zero with scale") << "0.000" << "0" << 3 << "0";
        // Zero has no sign, so the minus is lost while the scale of 1 is kept.
        QTest::newRow("negative zero") << "-0.0" << "0" << 1 << "0";
        QTest::newRow("exponent") << "1e-7" << "1" << 7 << "0.0000001";
        // The exponent is taken off the number of places: 1 minus 3 gives -2, which is turned into
        // two more zeros in the unscaled number, so the scale ends at 0 and not below it.
        QTest::newRow("positive exponent") << "1.5e+3" << "1500" << 0 << "1500";
        QTest::newRow("beyond 64 bits") << "123456789012345678901234567890.125"
                                        << "123456789012345678901234567890125" << 3
                                        << "123456789012345678901234567890.125";
        // The 50 digits do not divide evenly into groups of 19; they leave a last group of 12. A
        // group of 19 decimal digits is the longest that is sure to fit into an unsigned 64-bit
        // number.
        QTest::newRow("long run of 19-digit chunks") << "-98765432109876543210987654321098765432109876543210"
                                                    << "-98765432109876543210987654321098765432109876543210" << 0
                                                    << "-98765432109876543210987654321098765432109876543210";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, unscaled);
        QFETCH(int, scale);
        QFETCH(QString, canonical);
        const Decimal d = Decimal::parse(text);
        QCOMPARE(QString::fromStdString(d.unscaled().str()), unscaled);
        QCOMPARE(d.scale(), scale);
        QCOMPARE(d.toString(), canonical);
        QCOMPARE(Decimal::parse(d.toString()), d); // the canonical text reads back as the same value
    }

    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t : {"", "-", ".", "abc", "12,5", " 12", "12 ", "1.2.3", "1e", "1e+", "0x10", "1_000",
                 "NaN", "Infinity", "--1", "1e99999", "1e-99999"})
            QTest::newRow(t[0] ? t : "empty") << QString::fromLatin1(t);
    }
    void parseRejects()
    {
        QFETCH(QString, text);
        // The same texts go through both entry points: tryParse() reports failure by an empty
        // result, parse() by an exception that quotes the input.
        QVERIFY(!Decimal::tryParse(text.toStdString()));
        try {
            Decimal::parse(text);
            QFAIL("no error");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromUtf8(e.what()), "`" + text + "` is not a decimal number");
        }
    }

    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("12.5") << 12.5 << "12.5";
        // The double nearest to 0.1 is slightly larger than 0.1. The result must be the short
        // decimal text of the double, not its exact binary value.
        QTest::newRow("0.1 stays 0.1") << 0.1 << "0.1";
        QTest::newRow("whole real") << 150.0 << "150";
        QTest::newRow("tiny") << 1e-7 << "0.0000001";
        // Large values are written out in full, without an exponent.
        QTest::newRow("large") << 1e21 << "1000000000000000000000";
        QTest::newRow("negative") << -2.75 << "-2.75";
    }
    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(QString, canonical);
        QCOMPARE(Decimal::fromDouble(value).toString(), canonical);
    }

    void arithmeticUnifiesScales_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("difference");
        QTest::newRow("binary-unfriendly fractions") << "0.1" << "0.2" << "0.3" << "-0.1";
        QTest::newRow("different scales") << "1000.50" << "50.25" << "1050.75" << "950.25";
        // The smaller scale is raised to the larger one before adding: 100 becomes 100000 with
        // scale 3, plus 5 gives 100005, which reads 100.005.
        QTest::newRow("whole and fraction") << "100" << "0.005" << "100.005" << "99.995";
        QTest::newRow("beyond 64 bits") << "99999999999999999999.99" << "0.01" << "100000000000000000000"
                                        << "99999999999999999999.98";
        QTest::newRow("negative result") << "5" << "12.5" << "17.5" << "-7.5";
        QTest::newRow("sum leaves 64 bits") << "4611686018427387903.5" << "4611686018427387903.5"
                                            << "9223372036854775807" << "0";
        // The first operand fits into 64 bits, but raising it to scale 2 multiplies it by 100,
        // which no longer does.
        QTest::newRow("rescaling leaves 64 bits") << "922337203685477581" << "0.01" << "922337203685477581.01"
                                                  << "922337203685477580.99";
        // The difference is twice the largest signed 64-bit number, with a minus sign.
        QTest::newRow("negative beyond 64 bits") << "-9223372036854775807" << "9223372036854775807"
                                                 << "0" << "-18446744073709551614";
    }
    void arithmeticUnifiesScales()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sum);
        QFETCH(QString, difference);
        QCOMPARE((Decimal::parse(a) + Decimal::parse(b)).toString(), sum);
        QCOMPARE((Decimal::parse(a) - Decimal::parse(b)).toString(), difference);
        Decimal acc = Decimal::parse(a);
        acc += Decimal::parse(b);
        acc -= Decimal::parse(b);
        // Adding and subtracting b may leave a larger scale than a had, for example 100.000 for
        // 100, so this compares values and not their stored form.
        QCOMPARE(acc, Decimal::parse(a));
    }

    void comparison()
    {
        QCOMPARE(Decimal::parse("12.50"), Decimal::parse("12.5"));
        QVERIFY(Decimal::parse("12.49") < Decimal::parse("12.5"));
        QVERIFY(Decimal::parse("-1") < Decimal::parse("0.001"));
        // The two differ by 0.001 at 21 digits before the point, which a comparison through
        // doubles could not tell apart.
        QVERIFY(Decimal::parse("100000000000000000000") > Decimal::parse("99999999999999999999.999"));
        QVERIFY(Decimal::parse("0.00") == 0);
        // Being whole depends on the value, not the scale: zeros after the point do not count.
        QVERIFY(Decimal::parse("1.000").isWhole());
        QVERIFY(!Decimal::parse("1.001").isWhole());
    }

    // floor goes towards minus infinity, ceil towards plus infinity, truncate towards zero, and
    // round to the nearest value with halves going away from zero. The negative rows matter most,
    // since floor and truncate agree on positive numbers: -12.349 gives -12.35 with floor but
    // -12.34 with truncate.
    void rounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("floor2");
        QTest::addColumn<QString>("ceil2");
        QTest::addColumn<QString>("truncate2");
        QTest::addColumn<QString>("round2");
        QTest::newRow("positive") << "12.349" << "12.34" << "12.35" << "12.34" << "12.35";
        QTest::newRow("negative") << "-12.349" << "-12.35" << "-12.34" << "-12.34" << "-12.35";
        QTest::newRow("half goes away from zero") << "0.125" << "0.12" << "0.13" << "0.12" << "0.13";
        QTest::newRow("negative half") << "-0.125" << "-0.13" << "-0.12" << "-0.12" << "-0.13";
        QTest::newRow("cut, never rounded up") << "0.999" << "0.99" << "1" << "0.99" << "1";
        QTest::newRow("fewer places stay") << "7.5" << "7.5" << "7.5" << "7.5" << "7.5";
        // Three of the four results are zero and must print without a minus sign.
        QTest::newRow("almost zero negative") << "-0.001" << "-0.01" << "0" << "0" << "0";
    }
    void rounding()
    {
        QFETCH(QString, value);
        const Decimal d = Decimal::parse(value);
        QTEST(d.floor(2).toString(), "floor2");
        QTEST(d.ceil(2).toString(), "ceil2");
        QTEST(d.truncate(2).toString(), "truncate2");
        QTEST(d.round(2).toString(), "round2");
    }

    void wholeRounding()
    {
        QCOMPARE(Decimal::parse("12.99").floor().toString(), "12");
        QCOMPARE(Decimal::parse("-12.01").floor().toString(), "-13");
        QCOMPARE(Decimal::parse("12.01").ceil().toString(), "13");
        QCOMPARE(Decimal::parse("-12.99").ceil().toString(), "-12");
        // Without an argument the rounding leaves no decimal places, so the scale drops from 2 to
        // 0 even though the value stays the same.
        QCOMPARE(Decimal::parse("12.00").floor().scale(), 0);
    }

    void toDouble()
    {
        QCOMPARE(Decimal::parse("1234.5").toDouble(), 1234.5);
        QCOMPARE(Decimal::parse("-0.07").toDouble(), -0.07);
        // Exponents far outside the range of a double do not throw: a tiny value becomes 0 and a
        // huge one becomes infinity.
        QCOMPARE(Decimal::parse("1e-4000").toDouble(), 0.0);
        QVERIFY(std::isinf(Decimal::parse("1e4000").toDouble()));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "test_decimal.moc"
