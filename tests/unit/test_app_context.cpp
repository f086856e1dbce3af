/*
 * Decodes JSON texts into AppContext and checks the values, the defaults, the sums and flags
 * derived from them, the encoded form and the errors for malformed input. Most tests go through
 * decode(), and kFull is the shared sample for flags, values, round trip and key order. Where a
 * slot has a partner ending in _data, the partner fills a table and the slot runs once for each
 * row. The tests share only constant text, so they can run in any order.
 */
#include <QtTest>

#include "app/models/context/app_context.h"

namespace {

// Uses the text entry point, so each test covers the JSON parser as well. Failures leave as
// exceptions, which a test has to catch if it expects them.
AppContext decode(const char *text) { return AppContext::fromJsonText(text); }

// Every record, every optional part present, decimals in all three JSON forms.
const char *kFull = R"({
  "terminalId": "t-1", "greetingText": "Добро пожаловать", "greetingLogoImage": "logo.png",
  "roundingRule": "Up", "greetingPromoImages": ["a.png", "b.png"],
  "currentIikoScreen": "OrderPayScreen", "orderOpened": true,
  "order": {
    "orderItems": [
      {"itemType": 1,
       "primary": {"name": "Борщ", "quantity": 2, "price": "175.50", "cost": 351.0,
                   "modifiers": [{"name": "Сметана", "quantity": 1, "price": 20, "cost": "20.00"}]},
       "secondary": {"name": "Хлеб", "quantity": 1, "price": 0.1, "cost": 0.1, "modifiers": []},
       "modifiers": [{"name": "С собой", "quantity": 1, "price": 5, "cost": 5}]},
      {"itemType": 0, "primary": {"name": "", "quantity": 1, "price": 0, "cost": 0}}
    ],
    "id": "o-7", "number": "42",
    "loyalty": {
      "recommendations": [{"name": "Чай", "tags": ["hot"], "imageUrl": "tea.png", "price": "99.90",
                           "weight": 0.3, "weightType": "л"}],
      "promotions": [{"name": "2 по цене 1", "tags": ["new", "hit"], "imageUrl": "p.png"}],
      "anonymousGreetingText": "Привет", "anonymousLoyaltyText": "Копите баллы", "anonymousQrData": "qr",
      "clientGreetingMessage": "Здравствуйте", "clientPointsTotal": 1000, "clientPointsAvailable": 900.9,
      "orderPointsSpent": 50.25, "orderPointsEarned": 12, "promotionsApplied": 1,
      "bonusEarnEnabled": true, "loyaltyEnabled": true},
    "client": {"name": "Анна", "surname": "Смирнова", "phoneNumber": "+70000000000", "cardNumber": "123",
               "imageUrl": "anna.png"},
    "discountAmount": "150.50", "status": "Closed"
  }
})";

// Lists the keys in the object's own iteration order without sorting, so comparing the result with
// a list checks the order as well as the set of keys.
QStringList keys(const Json &j)
{
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

} // namespace

class TestAppContext : public QObject {
    Q_OBJECT
private slots:
    void emptyDocumentGivesDefaults()
    {
        const AppContext c = decode("{}");
        QVERIFY(!c.order);
        QCOMPARE(c.roundingRule, RoundingRule::down);
        QVERIFY(c.greetingPromoImages.isEmpty());
        QVERIFY(!c.terminalId && !c.orderOpened && !c.currentIikoScreen);
        QVERIFY(!c.isPaymentScreen());
        // Only the rounding rule and the image list are always written. Absent optional members
        // are left out of the output and not written as null.
        QCOMPARE(QString::fromStdString(c.toJson().dump()), R"({"roundingRule":"Down","greetingPromoImages":[]})");
    }

    void nullIsAbsent()
    {
        // An explicit null has to behave like a missing key at every level tried here: plain
        // values, lists and nested records.
        const AppContext c = decode(R"({"terminalId": null, "roundingRule": null, "greetingPromoImages": null,
            "orderOpened": null, "order": {"id": null, "loyalty": null, "client": null,
            "discountAmount": null, "orderItems": [{"primary": null, "modifiers": null}]}})");
        QVERIFY(!c.terminalId);
        QCOMPARE(c.roundingRule, RoundingRule::down);
        // The order object itself is there, so it exists although all of its members are null. Of
        // its records, the client stays absent while the loyalty block becomes a default one.
        QVERIFY(c.order);
        QVERIFY(!c.order->client);
        QCOMPARE(c.order->loyalty, Loyalty{});
        QCOMPARE(c.order->discountAmount, Decimal(0));
        // An item with nothing but nulls still counts as an item; its primary is then an empty
        // product, not a missing one.
        QCOMPARE(c.order->orderItems.size(), 1);
        QVERIFY(c.order->orderItems[0].primary.isEmpty());
        QVERIFY(decode(R"({"order": {"orderItems": null}})").order->orderItems.isEmpty());
    }

    void roundingRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The enum is compared as an int, so the table needs no extra type registration.
        QTest::addColumn<int>("rule");
        QTest::newRow("absent") << QByteArray("{}") << int(RoundingRule::down);
        QTest::newRow("null") << QByteArray(R"({"roundingRule": null})") << int(RoundingRule::down);
        QTest::newRow("None") << QByteArray(R"({"roundingRule": "None"})") << int(RoundingRule::none);
        QTest::newRow("Down") << QByteArray(R"({"roundingRule": "Down"})") << int(RoundingRule::down);
        QTest::newRow("Up") << QByteArray(R"({"roundingRule": "Up"})") << int(RoundingRule::up);
    }
    void roundingRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, rule);
        QCOMPARE(int(decode(json.constData()).roundingRule), rule);
    }

    void unknownRoundingRuleNamesTheValue()
    {
        try {
            decode(R"({"roundingRule": "Nearest"})");
            // Reached only if decoding did not throw. QFAIL records the failure and returns from
            // the slot, so the handler below can't hide it.
            QFAIL("decoded");
        } catch (const JsonDecodeError &e) {
            // The error carries the problem and its path apart, so a caller can still find the
            // member even though what() leaves the path out in this case.
            QCOMPARE(QString::fromStdString(e.problem()), "`Nearest` is not one of the supported values: None, Down, Up");
            QCOMPARE(QString::fromStdString(e.path()), "roundingRule");
            // The message itself starts with the backtick; the path is not put in front of it.
            QCOMPARE(QString::fromUtf8(e.what()), "`Nearest` is not one of the supported values: None, Down, Up");
        }
    }

    void decimalForms_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<int>("scale");
        QTest::newRow("integer") << QByteArray("150") << "150" << 0;
        QTest::newRow("real") << QByteArray("150.5") << "150.5" << 1;
        // The scale remembers the places as written, while toString() drops trailing zeros:
        // "150.50" has scale 2 but reads 150.5.
        QTest::newRow("text keeps its places") << QByteArray("\"150.50\"") << "150.5" << 2;
        QTest::newRow("null") << QByteArray("null") << "0" << 0;
        QTest::newRow("integer beyond 64 bits") << QByteArray("18446744073709551615") << "18446744073709551615" << 0;
        // A double holds only about 17 significant digits, so these rows fail if a large integer
        // is ever passed through one on its way to the decimal.
        QTest::newRow("integer beyond 64 bits, 30 digits")
            << QByteArray("123456789012345678901234567890") << "123456789012345678901234567890" << 0;
        QTest::newRow("negative integer beyond 64 bits")
            << QByteArray("-98765432109876543210987654321") << "-98765432109876543210987654321" << 0;
        // The exponent is resolved into places: 1e-7 becomes 0.0000001 with scale 7.
        QTest::newRow("real in exponent form") << QByteArray("1e-7") << "0.0000001" << 7;
    }
    void decimalForms()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, canonical);
        QFETCH(int, scale);
        // The value is pasted in as a raw JSON token, which is why the text row brings its own
        // quotes.
        const AppContext c = decode(("{\"order\": {\"discountAmount\": " + value + "}}").constData());
        QCOMPARE(c.order->discountAmount.toString(), canonical);
        QCOMPARE(c.order->discountAmount.scale(), scale);
        // Decimals are encoded as JSON text whatever form they came in; get<std::string>() would
        // throw on a number.
        QCOMPARE(QString::fromStdString(c.order->toJson()["discountAmount"].get<std::string>()), canonical);
    }

    void integersTruncateAnyNumber_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qlonglong>("expected");
        QTest::newRow("10.7") << QByteArray("10.7") << 10LL;
        // Tells truncation from rounding down: cutting the fraction gives -10, a floor would give
        // -11.
        QTest::newRow("-10.7 toward zero") << QByteArray("-10.7") << -10LL;
        QTest::newRow("integer") << QByteArray("12") << 12LL;
        // JSON parsers treat 1e3 as a real because of its exponent, yet it is a valid value for an
        // integer member.
        QTest::newRow("exponent") << QByteArray("1e3") << 1000LL;
    }
    void integersTruncateAnyNumber()
    {
        QFETCH(QByteArray, value);
        QFETCH(qlonglong, expected);
        const AppContext c =
            decode(("{\"order\": {\"loyalty\": {\"clientPointsAvailable\": " + value + "}}}").constData());
        QCOMPARE(c.order->loyalty.clientPointsAvailable, expected);
    }

    void lineTotals()
    {
        // primary 100 + its modifier 20 + secondary 50 + line modifier 5 = 175
        const AppContext c = decode(R"({"order": {"orderItems": [
            {"primary": {"cost": 100, "modifiers": [{"cost": 20}]}, "secondary": {"cost": 50},
             "modifiers": [{"cost": 5}]},
            {"primary": {"cost": "0.10"}, "secondary": {"cost": 0.2}},
            {}]}})");
        QCOMPARE(c.order->orderItems[0].getTotalPrice().toString(), "175");
        QCOMPARE(c.order->orderItems[1].getTotalPrice().toString(), "0.3"); // exact, no binary drift
        // The third item is an empty object and adds nothing: 175 + 0.3 + 0 = 175.3.
        QCOMPARE(c.order->getTotalPrice().toString(), "175.3");
        // No modifiers and an order without items both sum to zero, so callers need no check for
        // empty lists.
        QCOMPARE(ModifierItem::getTotalPrice({}), Decimal(0));
        QCOMPARE(Order().getTotalPrice(), Decimal(0));
    }

    void emptyProduct_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("empty");
        QTest::newRow("all defaults") << QByteArray("{}") << true;
        QTest::newRow("quantity 1") << QByteArray(R"({"name": "", "quantity": 1, "price": 0})") << true;
        // The quantity is compared by value and not by its text or scale, so 1.000 counts as 1.
        QTest::newRow("quantity 1.000") << QByteArray(R"({"quantity": "1.000"})") << true;
        QTest::newRow("quantity 2") << QByteArray(R"({"quantity": 2})") << false;
        QTest::newRow("named") << QByteArray(R"({"name": "Чай", "quantity": 1})") << false;
        QTest::newRow("priced") << QByteArray(R"({"quantity": 1, "price": 0.01})") << false;
        // The modifier itself is all defaults; what counts is that the list has an entry.
        QTest::newRow("with a modifier") << QByteArray(R"({"quantity": 1, "modifiers": [{}]})") << false;
        // The cost plays no part in the decision, so an empty product can still add to a line's
        // total.
        QTest::newRow("cost alone does not count") << QByteArray(R"({"cost": 10})") << true;
    }
    void emptyProduct()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, empty);
        QCOMPARE(ProductItem::fromJson(Json::parse(json.constData())).isEmpty(), empty);
    }

    void derivedFlags()
    {
        const AppContext c = decode(kFull);
        QVERIFY(c.isPaymentScreen());
        // Depends on the order's status being "Closed", as in the sample.
        QVERIFY(c.order->isPayed());
        QVERIFY(!decode(R"({"currentIikoScreen": "OrderEditScreen", "order": {"status": "New"}})").isPaymentScreen());
        // The status is compared with regard to case: "closed" does not count as paid.
        QVERIFY(!decode(R"({"order": {"status": "closed"}})").order->isPayed());
    }

    void fullDocumentValues()
    {
        const AppContext c = decode(kFull);
        QCOMPARE(c.roundingRule, RoundingRule::up);
        QCOMPARE(c.greetingPromoImages, QStringList({"a.png", "b.png"}));
        const Order &o = *c.order;
        // Comparing with an optional checks in one step that the number is present and what it is.
        QCOMPARE(o.number, std::optional<QString>("42"));
        QCOMPARE(o.orderItems[0].primary.name, "Борщ");
        QCOMPARE(o.orderItems[0].primary.price.toString(), "175.5");
        QCOMPARE(o.orderItems[0].secondary->price.toString(), "0.1");
        // The sample gives 900.9; this member is an integer, so the fraction is cut off.
        QCOMPARE(o.loyalty.clientPointsAvailable, 900);
        // Unlike the available points, the spent points keep their fraction.
        QCOMPARE(o.loyalty.orderPointsSpent, 50.25);
        QCOMPARE(o.loyalty.promotions[0].tags, QStringList({"new", "hit"}));
        QCOMPARE(o.loyalty.recommendations[0].weight.toString(), "0.3");
        QCOMPARE(o.client->surname, "Смирнова");
        // Costs are added as given and not multiplied by the quantity: 351 + 20 for the primary
        // and its modifier, 0.1 for the secondary and 5 for the line's modifier make 376.1. The
        // second item costs 0.
        QCOMPARE(o.getTotalPrice().toString(), "376.1");
    }

    void roundTripKeepsEveryValue()
    {
        const AppContext first = decode(kFull);
        const Json encoded = first.toJson();
        const AppContext second = AppContext::fromJson(encoded);
        QCOMPARE(second, first);
        // Comparing the dumps as well catches what equality of the records may not show, such as
        // another key order or another text for the same number.
        QCOMPARE(second.toJson().dump(), encoded.dump());
        // The cost entered as the real 351.0, was written as text and read back, and must still
        // equal the integer 351.
        QCOMPARE(second.order->orderItems[0].primary.cost, Decimal::parse("351"));
        QCOMPARE(second.order->discountAmount, Decimal::parse("150.5"));
    }

    void encodingKeyOrder()
    {
        const Json j = decode(kFull).toJson();
        // The order of the keys is part of the expected output, so moving a member in an encoder
        // fails here even if no value changes.
        QCOMPARE(keys(j), QStringList({"terminalId", "greetingText", "greetingLogoImage", "roundingRule",
                              "greetingPromoImages", "currentIikoScreen", "orderOpened", "order"}));
        QCOMPARE(keys(j["order"]),
            QStringList({"orderItems", "id", "number", "loyalty", "client", "discountAmount", "status"}));
        QCOMPARE(keys(j["order"]["orderItems"][0]), QStringList({"itemType", "primary", "secondary", "modifiers"}));
        QCOMPARE(keys(j["order"]["orderItems"][0]["primary"]),
            QStringList({"name", "quantity", "price", "cost", "modifiers"}));
        // A modifier has the keys of a product except for a modifier list of its own, so the
        // nesting ends there.
        QCOMPARE(keys(j["order"]["orderItems"][0]["modifiers"][0]), QStringList({"name", "quantity", "price", "cost"}));
        QCOMPARE(keys(j["order"]["client"]), QStringList({"name", "surname", "phoneNumber", "cardNumber", "imageUrl"}));
        QCOMPARE(keys(j["order"]["loyalty"]["promotions"][0]), QStringList({"name", "tags", "imageUrl"}));
        QCOMPARE(keys(j["order"]["loyalty"]["recommendations"][0]),
            QStringList({"name", "tags", "imageUrl", "price", "weight", "weightType"}));
        QCOMPARE(keys(j["order"]["loyalty"]),
            QStringList({"recommendations", "promotions", "anonymousGreetingText", "anonymousLoyaltyText",
                "anonymousQrData", "clientGreetingMessage", "clientPointsTotal", "clientPointsAvailable",
                "orderPointsSpent", "orderPointsEarned", "promotionsApplied", "bonusEarnEnabled", "loyaltyEnabled"}));
        // Optional parts left out when none; the loyalty block always in full.
        const Json minimal = decode(R"({"order": {"orderItems": [{}]}})").toJson()["order"];
        // The id and the status are written although the input had neither, while number and
        // client are left out.
        QCOMPARE(keys(minimal), QStringList({"orderItems", "id", "loyalty", "discountAmount", "status"}));
        // The primary is written even for an empty item; only the secondary is optional.
        QCOMPARE(keys(minimal["orderItems"][0]), QStringList({"itemType", "primary", "modifiers"}));
        // Thirteen is the length of the full loyalty list above, so a new member there has to
        // change both places.
        QCOMPARE(keys(minimal["loyalty"]).size(), 13);
        // dump() keeps the JSON quotes, which shows that a zero amount is also written as text.
        QCOMPARE(QString::fromStdString(minimal["discountAmount"].dump()), "\"0\"");
    }

    // Paths join member names with dots and give list positions from zero in brackets. Each row
    // names the exact element at fault, so the valid entries before it in a list only serve to
    // move the index.
    void malformedDocumentFailsWhole_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("problem");
        QTest::newRow("number where text expected")
            << QByteArray(R"({"order": {"id": 5}})") << "order.id" << "expected a string, got number";
        QTest::newRow("text where object expected")
            << QByteArray(R"({"order": "none"})") << "order" << "expected an object, got string";
        QTest::newRow("text list element of the wrong type")
            << QByteArray(R"({"greetingPromoImages": ["a.png", 3]})") << "greetingPromoImages[1]"
            << "expected a string, got number";
        QTest::newRow("record list element of the wrong type")
            << QByteArray(R"({"order": {"orderItems": [{}, {}, {}, ["x"]]}})") << "order.orderItems[3]"
            << "expected an object, got array";
        QTest::newRow("object where list expected")
            << QByteArray(R"({"order": {"loyalty": {"promotions": {}}}})") << "order.loyalty.promotions"
            << "expected a list, got object";
        // A decimal text needs a point; the comma is refused rather than read as 12.5 or cut off
        // at 12.
        QTest::newRow("deep bad decimal text")
            << QByteArray(R"({"order": {"orderItems": [{}, {}, {}, {"primary": {"price": "12,50"}}]}})")
            << "order.orderItems[3].primary.price" << "`12,50` is not a decimal number";
        QTest::newRow("boolean as decimal")
            << QByteArray(R"({"order": {"discountAmount": true}})") << "order.discountAmount"
            << "expected a number or a decimal text, got boolean";
        // Integers are stricter than decimals: a decimal may come as text, an integer must be a
        // JSON number.
        QTest::newRow("text as integer")
            << QByteArray(R"({"order": {"loyalty": {"clientPointsTotal": "10"}}})") << "order.loyalty.clientPointsTotal"
            << "expected a number, got string";
        // The message shows the parsed value, so 1e300 comes back as 1e+300 and not as it was
        // typed.
        QTest::newRow("integer out of range")
            << QByteArray(R"({"order": {"loyalty": {"orderPointsEarned": 1e300}}})")
            << "order.loyalty.orderPointsEarned" << "number out of range: 1e+300";
        // One more than the largest signed 64-bit value, 9223372036854775807. It still fits an
        // unsigned 64-bit integer, so without a range check a plain conversion could turn it
        // negative.
        QTest::newRow("whole number beyond the signed range")
            << QByteArray(R"({"order": {"loyalty": {"orderPointsEarned": 9223372036854775808}}})")
            << "order.loyalty.orderPointsEarned" << "number out of range: 9223372036854775808";
        // Numbers are not converted to booleans; even 1 is an error.
        QTest::newRow("number as boolean")
            << QByteArray(R"({"orderOpened": 1})") << "orderOpened" << "expected a boolean, got number";
        // Covers the longest path here: an item, its secondary product and a modifier inside that,
        // with both indexes.
        QTest::newRow("modifier of a secondary")
            << QByteArray(R"({"order": {"orderItems": [{"secondary": {"modifiers": [{"name": 1}]}}]}})")
            << "order.orderItems[0].secondary.modifiers[0].name" << "expected a string, got number";
        QTest::newRow("unknown rounding rule")
            << QByteArray(R"({"roundingRule": "Nearest"})") << "roundingRule"
            << "`Nearest` is not one of the supported values: None, Down, Up";
        QTest::newRow("rounding rule not a text")
            << QByteArray(R"({"roundingRule": 1})") << "roundingRule" << "expected a string, got number";
        // At the root there is no member to name, so the path is empty.
        QTest::newRow("document not an object") << QByteArray("[]") << "" << "expected an object, got array";
    }
    void malformedDocumentFailsWhole()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, path);
        QFETCH(QString, problem);
        try {
            AppContext::fromJsonText(json.toStdString());
            QFAIL("decoded");
        } catch (const JsonDecodeError &e) {
            QCOMPARE(QString::fromStdString(e.path()), path);
            QCOMPARE(QString::fromStdString(e.problem()), problem);
            // The rounding rule's message is given word for word, so its path is not put in front.
            const bool wordForWord = problem.contains("is not one of the supported values");
            // Normally what() is path and problem, as in "order.id: expected a string, got
            // number". An empty path would leave a stray colon in front, so then the problem
            // stands alone.
            QCOMPARE(QString::fromUtf8(e.what()), path.isEmpty() || wordForWord ? problem : path + ": " + problem);
        }
    }

    void malformedJsonText()
    {
        // Broken syntax and empty text come out as the same exception type as a wrong member, so a
        // caller needs only one handler.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, AppContext::fromJsonText("{\"order\": "));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, AppContext::fromJsonText(""));
    }
};

// Decoding needs no window system, so the test runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TestAppContext)
#include "test_app_context.moc"
