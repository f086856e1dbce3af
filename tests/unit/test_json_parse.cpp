// The bottom-up parser must give exactly what the library's own parser gives:
// same values, same key order, same winner among duplicate keys, same errors.
#include <QtTest>

#include "support/libs/json_parse.h"

// Json::parse acts as the reference: it supplies the expected value or error text for both tables,
// so a row holds input only. The integers test alone spells its results out.
class TestJsonParse : public QObject {
    Q_OBJECT
private slots:
    void matchesTheLibraryParser_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("scalars") << QByteArray(R"([null, true, false, -7, 18446744073709551615, 1.5e3, "текст \u00e9"])");
        QTest::newRow("key order kept") << QByteArray(R"({"z":1,"a":{"y":[1,{"k":"v","b":null}],"b":2},"m":[]})");
        // The second "a" replaces the value but keeps the position: {"a":{"c":3},"b":2}.
        QTest::newRow("duplicate keys, last wins in first place") << QByteArray(R"({"a":1,"b":2,"a":{"c":3}})");
        QTest::newRow("members after nested containers stay with their own")
            << QByteArray(R"({"a":1,"b":{"a":2,"c":[1,[2,3],{"d":4,"d":5}],"a":6},"c":[{"x":1},{"x":2,"y":[]}],"d":[7,[8]]})");
        QTest::newRow("empty containers") << QByteArray(R"({"o":{},"a":[],"n":[[],[{}]]})");
        QTest::newRow("bare scalar") << QByteArray("42");
        QTest::newRow("deep nesting") << QByteArray(std::string(200, '[').append("1").append(std::string(200, ']')).c_str());
        QTest::newRow("deeper nesting") << QByteArray(std::string(300, '[').append("1").append(std::string(300, ']')).c_str());
        QTest::newRow("escapes") << QByteArray("[\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\", \"\\u0041\\u00e9\\u4e2d\\ud83d\\ude00\", \"x\\u0000y\"]");
        // The second string holds the lowest and highest code points of the two, three and four
        // byte forms: U+0080 and U+07FF, U+0800 and U+FFFF, U+10000 and U+10FFFF.
        QTest::newRow("UTF-8 text") << QByteArray("[\"Капучино большой ☕ 😀\", \"\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\"]");
        QTest::newRow("numbers") << QByteArray(R"([0, -0, 1.5, -1.5e-3, 1E10, 2e+2, 123456789, -9223372036854775808, 9223372036854775807, 0.1, 1e308])");
        QTest::newRow("blanks everywhere") << QByteArray(" \t\r\n{ \"a\" :\n[ 1 ,\t2 ] , \"b\" : { } }\r\n");
        QTest::newRow("empty key and text") << QByteArray(R"({"":""})");
    }
    void matchesTheLibraryParser()
    {
        QFETCH(QByteArray, text);
        // The view borrows the bytes of text, which therefore has to outlive both parses.
        const std::string_view view(text.constData(), size_t(text.size()));
        const Json expected = Json::parse(view);
        const Json parsed = parseJson(view);
        // Comparing the dumps also checks key order and how numbers are written.
        QCOMPARE(parsed.dump(), expected.dump());
        QVERIFY(parsed == expected);
        // An empty optional becomes a null value here, so a refusal shows up as a mismatch with
        // "null" instead of a read through an empty optional.
        QCOMPARE(tryParseJson(view).value_or(Json()).dump(), expected.dump());
    }

    void integersBeyond64BitsKeepTheirDigits()
    {
        // Integers outside the 64-bit range come back as strings with their digits intact. 2^64-1
        // still fits and stays a number, and 1e30 has an exponent, so it stays a floating-point
        // number.
        const Json parsed = parseJson(R"([123456789012345678901234567890, -18446744073709551616, 18446744073709551615, 1e30, 2.5])");
        QCOMPARE(QString::fromStdString(parsed.dump()),
                 QStringLiteral(R"(["123456789012345678901234567890","-18446744073709551616",18446744073709551615,1e+30,2.5])"));
        QCOMPARE(QString::fromStdString(tryParseJson("123456789012345678901234567890")->dump()),
                 QStringLiteral(R"("123456789012345678901234567890")"));
    }

    void malformedTextFailsLikeTheLibraryParser_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not json") << QByteArray("not json");
        QTest::newRow("unterminated object") << QByteArray(R"({"a":[1,2)");
        QTest::newRow("trailing garbage") << QByteArray(R"({"a":1} x)");
        QTest::newRow("bad escape") << QByteArray(R"(["\x"])");
        QTest::newRow("leading zero") << QByteArray("[01]");
        QTest::newRow("bare minus") << QByteArray("[-]");
        QTest::newRow("point without digits") << QByteArray("[1.]");
        QTest::newRow("bad UTF-8") << QByteArray("[\"\xff\"]");
        // C0 AF spells "/" in two bytes where one is enough.
        QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\xaf\"]");
        // ED A0 80 would decode to U+D800, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate") << QByteArray("[\"\xed\xa0\x80\"]");
        QTest::newRow("lone low surrogate") << QByteArray(R"(["\udc00"])");
        QTest::newRow("high surrogate alone") << QByteArray(R"(["\ud800x"])");
        QTest::newRow("control character") << QByteArray("[\"a\x01\"]");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
        QTest::newRow("truncated literal") << QByteArray("[tru]");
    }
    void malformedTextFailsLikeTheLibraryParser()
    {
        QFETCH(QByteArray, text);
        const std::string_view view(text.constData(), size_t(text.size()));
        std::string expected;
        try {
            const Json accepted = Json::parse(view);
            Q_UNUSED(accepted);
            // Guards the table itself: a row that is valid JSON has no error text to compare with.
            QFAIL("the library accepted it");
        } catch (const Json::parse_error &e) {
            expected = e.what();
        }
        try {
            (void)parseJson(view);
            QFAIL("accepted");
        } catch (const Json::parse_error &e) {
            // The whole message has to match, not just the exception type.
            QCOMPARE(std::string(e.what()), expected);
        }
        QVERIFY(!tryParseJson(view));
    }
};

QTEST_GUILESS_MAIN(TestJsonParse)
#include "test_json_parse.moc"
