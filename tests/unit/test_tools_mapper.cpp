/*
 * Checks the conversions from loosely typed input to colours, booleans and numbers, and the text
 * form of real numbers in the log. The tests are driven by data rows: a _data function fills the
 * table and the test of the same name runs once per row. Colours that cannot be read throw, while
 * booleans and numbers that cannot be read give an empty optional. JSON inputs are kept as text
 * and parsed in the test, so a row can tell 1 from 1.0 and from "1".
 */
#include <QtTest>

#include "support/tools/tools_mapper.h"
#include "support/utils/log_value_text.h"

// Needed for the optional types to be used as test data columns.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestToolsMapper : public QObject {
    Q_OBJECT
private slots:
    void asColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        // Six digits get the alpha ff; eight digits bring their own, as 80 does below.
        QTest::newRow("#RRGGBB") << "#FF0000" << 0xFFFF0000u;
        QTest::newRow("RRGGBB") << "FF0000" << 0xFFFF0000u;
        QTest::newRow("#AARRGGBB") << "#80FF0000" << 0x80FF0000u;
        QTest::newRow("AARRGGBB") << "80ff0000" << 0x80FF0000u;
        // The digits are not doubled as in CSS: abc is the number 0xABC, so the alpha is 0 and the
        // colour fully transparent.
        QTest::newRow("short form is read as hex as it stands") << "#abc" << 0x00000ABCu;
    }
    void asColor()
    {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        // rgba() includes the alpha, which rgb() would report as ff.
        QCOMPARE(ToolsMapper::asColor(text).rgba(), QRgb(argb));
    }

    void asColorRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not hex") << "#GG0000";
        QTest::newRow("empty") << "";
        // The sign and the 0x prefixes below are forms that general number parsing may accept, so
        // they need a refusal of their own.
        QTest::newRow("signed") << "-FF0000";
        QTest::newRow("0x prefix") << "0xFF112233";
        QTest::newRow("0x prefix after #") << "#0xFF1122";
        // Blanks are not trimmed, so otherwise good digits are refused.
        QTest::newRow("trailing blank") << "FF0000 ";
    }
    void asColorRejects()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ToolsMapper::asColor(text));
    }

    // The real-number text of log lines: shortest digits, ".0" for a whole
    // number, exponent form only below 1e-6 and from 1e21 on.
    void realText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1920.0 << "1920.0";
        QTest::newRow("fraction") << 1.875 << "1.875";
        QTest::newRow("million") << 1e6 << "1000000.0";
        QTest::newRow("1e20") << 1e20 << "100000000000000000000.0";
        // The switch to exponent form lies exactly here: 1e20 is still written out in full, with
        // ".0" at the end.
        QTest::newRow("1e21") << 1e21 << "1e+21";
        QTest::newRow("1.5e21") << 1.5e21 << "1.5e+21";
        // The lower limit is inclusive: 1e-6 is written out and 1e-7 is the first of these rows
        // with an exponent.
        QTest::newRow("1e-6") << 1e-6 << "0.000001";
        QTest::newRow("1e-7") << 1e-7 << "1e-7";
        QTest::newRow("1.25e-7") << 1.25e-7 << "1.25e-7";
        QTest::newRow("negative") << -12.5 << "-12.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("shortest") << 0.1 << "0.1";
        QTest::newRow("123456.789") << 123456.789 << "123456.789";
    }
    void realText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // The leading :: reaches the global function, which the test method of the same name would
        // otherwise hide. asBool below needs it for the same reason.
        QCOMPARE(::realText(value), text);
    }

    void asBool_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("null") << QByteArray("null") << std::optional<bool>();
        QTest::newRow("true") << QByteArray("true") << std::optional<bool>(true);
        QTest::newRow("number 1") << QByteArray("1") << std::optional<bool>(true);
        QTest::newRow("number 0") << QByteArray("0") << std::optional<bool>(false);
        QTest::newRow("number 1.0") << QByteArray("1.0") << std::optional<bool>(true);
        // Just 1 and 0 count among numbers; 2 is unknown and not true.
        QTest::newRow("number 2") << QByteArray("2") << std::optional<bool>();
        // Words are matched without regard to case, as "On" below shows too.
        QTest::newRow("YES") << QByteArray("\"YES\"") << std::optional<bool>(true);
        QTest::newRow("On") << QByteArray("\"On\"") << std::optional<bool>(true);
        QTest::newRow("off") << QByteArray("\"off\"") << std::optional<bool>(false);
        QTest::newRow("text 0") << QByteArray("\"0\"") << std::optional<bool>(false);
        // A blank makes the word unknown, unlike asDoubleNullable, which accepts blanks around and
        // inside a number.
        QTest::newRow("leading blank") << QByteArray("\" yes\"") << std::optional<bool>();
        QTest::newRow("list") << QByteArray("[1]") << std::optional<bool>();
    }
    void asBool()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(::asBool(nlohmann::ordered_json::parse(json.toStdString())), expected);
    }

    void asDoubleNullable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("null") << QByteArray("null") << std::optional<double>();
        QTest::newRow("integer") << QByteArray("3") << std::optional<double>(3.0);
        QTest::newRow("real") << QByteArray("2.5") << std::optional<double>(2.5);
        // The blanks are dropped before reading: " 1 000.5 " becomes 1000.5.
        QTest::newRow("text with blanks") << QByteArray("\" 1 000.5 \"") << std::optional<double>(1000.5);
        // The text must be a number to its end; the leading 12 is not taken on its own.
        QTest::newRow("garbage") << QByteArray("\"12px\"") << std::optional<double>();
        // A boolean is not turned into 1 or 0, although asBool does accept those numbers as
        // booleans.
        QTest::newRow("boolean") << QByteArray("true") << std::optional<double>();
    }
    void asDoubleNullable()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(ToolsMapper::asDoubleNullable(nlohmann::ordered_json::parse(json.toStdString())), expected);
    }
};

QTEST_GUILESS_MAIN(TestToolsMapper)
#include "test_tools_mapper.moc"
