/*
 * Checks how a debug payload stores named entries as trees of values, and how those trees are
 * searched, written as text and highlighted. Strings, JSON and serializable records all go in
 * through put(), which turns objects and arrays into nested lists and the rest into name and value
 * pairs. The filter tests work on a shared sample with one simple entry, one flat object and one
 * deeply nested object. The highlighting tests need no payload, since that function works on plain
 * text.
 */
#include <QtTest>

#include "support/libs/debug/debug_payload.h"

namespace {
// A minimal record: its JSON holds one simple field and one array, so put() has to build both
// kinds of value from it.
class Terminal : public JsonSerializableModel {
public:
    Json toJson() const override { return Json{{"id", "t-1"}, {"flags", Json::array({true, false})}}; }
    QString typeName() const override { return QStringLiteral("Terminal"); }
};

// One line per value, nested lists indented by two blanks.
QString shape(const std::vector<DebugValuePtr> &values, int depth = 0)
{
    QString out;
    for (const DebugValuePtr &v : values) {
        // Lists print their name alone, because it already includes the number of children, as in
        // items  [ 2 ]; simple values print name and value.
        out += QString(depth * 2, QLatin1Char(' ')) + (v->isList() ? v->name() : v->name() + QStringLiteral(": ") + v->value()) + QLatin1Char('\n');
        // Children are printed one level deeper, so the indentation shows the nesting that put()
        // built.
        if (v->isList())
            out += shape(v->children(), depth + 1);
    }
    return out;
}

DebugPayload sample()
{
    DebugPayload payload(QStringLiteral("ScreenHome"));
    payload.put(QStringLiteral("terminalId"), QStringLiteral("b3f1-77"));
    payload.put(QStringLiteral("config"), Json{{"session_timeout", 240}, {"pin", Json()}});
    payload.put(QStringLiteral("context"),
                Json{{"order", {{"number", 17}, {"items", Json::array({{{"name", "Борщ"}}, {{"name", "Капучино"}, {"qty", 2}}})}}}});
    return payload;
}
} // namespace

class TestDebugPayload : public QObject {
    Q_OBJECT
private slots:
    void put_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("json"); // empty: the string "value 1"
        QTest::addColumn<QString>("expected");
        QTest::newRow("string") << "terminalId" << QByteArray() << "terminalId: value 1\n";
        QTest::newRow("number and null") << "n" << QByteArray("12.5") << "n: 12.5\n";
        QTest::newRow("null") << "startPayloadData" << QByteArray("null") << "startPayloadData: null\n";
        // A top-level array gets no row of its own. Its elements become the entry's values, named
        // after the entry and numbered from 1.
        QTest::newRow("list of two maps") << "items" << QByteArray("[{\"a\":1,\"b\":2},{\"c\":\"x\"}]")
                                          << "items_1  { 2 }\n  a: 1\n  b: 2\nitems_2  { 1 }\n  c: x\n";
        // The keys z and a are not in alphabetical order, so sorting them would fail here. A
        // top-level object likewise hands its keys straight to the entry, and config itself does
        // not show up among the values.
        QTest::newRow("nested map keeps key order") << "config" << QByteArray("{\"z\":{\"y\":[1,true]},\"a\":\"t\"}")
                                                    << "z  { 1 }\n  y  [ 2 ]\n    y_1: 1\n    y_2: true\n"
                                                       "a: t\n";
        // An empty list leaves the entry without values, but the entry itself still exists, as the
        // size check in put() requires.
        QTest::newRow("empty list") << "tags" << QByteArray("[]") << "";
    }
    void put()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, json);
        DebugPayload payload(QStringLiteral("T"));
        if (json.isEmpty())
            payload.put(name, QStringLiteral("value 1"));
        else
            payload.put(name, Json::parse(json.toStdString()));
        QCOMPARE(payload.getItems().size(), size_t(1));
        QCOMPARE(payload.getItems().front().name, name);
        QTEST(shape(payload.getItems().front().values), "expected");
    }

    void recordsAndReplacement()
    {
        DebugPayload payload(QStringLiteral("T"));
        const Terminal terminal;
        payload.put(QStringLiteral("first"), QStringLiteral("1"));
        payload.put(QStringLiteral("terminal"), terminal);
        // The cast selects the overload that takes a pointer to a record; a null record is shown
        // as the value null.
        payload.put(QStringLiteral("none"), static_cast<const JsonSerializableModel *>(nullptr));
        payload.put(QStringLiteral("first"), QStringLiteral("2")); // replaced in its place
        // Four calls leave three entries, because the second put() under the name first replaced
        // the value and kept its position.
        QCOMPARE(payload.getItems().size(), size_t(3));
        QCOMPARE(payload.getItems()[0].name, QStringLiteral("first"));
        QCOMPARE(shape(payload.getItems()[0].values), QStringLiteral("first: 2\n"));
        QCOMPARE(shape(payload.getItems()[1].values), QStringLiteral("id: t-1\nflags  [ 2 ]\n  flags_1: true\n  flags_2: false\n"));
        QCOMPARE(shape(payload.getItems()[2].values), QStringLiteral("none: null\n"));
    }

    void filteredText_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");
        // Each entry starts on a new line with its name and a colon, followed by its values
        // without indentation. Lists get a colon after their name too.
        QTest::newRow("empty search writes everything")
            << "" << "\nterminalId:\nterminalId: b3f1-77\nconfig:\nsession_timeout: 240\npin: null\ncontext:\n"
                     "order  { 2 }:\nnumber: 17\nitems  [ 2 ]:\nitems_1  { 1 }:\nname: Борщ\nitems_2  { 2 }:\nname: Капучино\nqty: 2";
        // The matching value is kept under its entry; its non-matching siblings are empty lines.
        QTest::newRow("deep value, case-insensitive")
            << "капу" << "\ncontext:\norder  { 2 }:\n\nitems  [ 2 ]:\nitems_1  { 1 }:\n\nitems_2  { 2 }:\nname: Капучино\n";
        // The entry's name matches, so all its values are kept, each written only when it matches itself.
        QTest::newRow("entry name alone") << "CONFIG" << "\nconfig:\n\n";
        // The value pin: null leaves no empty line here. An entry matched through its values keeps
        // only the top-level values that match, whereas non-matching values inside a kept list
        // still leave their line breaks.
        QTest::newRow("value in two entries") << "24" << "\nconfig:\nsession_timeout: 240";
        QTest::newRow("nothing matches") << "zzz" << "";
    }
    void filteredText()
    {
        QFETCH(QString, search);
        QTEST(sample().toFilteredText(search), "expected");
    }

    void matching_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("matching"); // names of top-level values of "context" that match
        QTest::newRow("deep match marks the enclosing list") << "борщ" << QStringList{"order  { 2 }"};
        // The match is on the name of a list inside order, and the result still names order, since
        // filtering returns top-level values.
        QTest::newRow("list name") << "items" << QStringList{"order  { 2 }"};
        QTest::newRow("no match") << "nothing" << QStringList{};
        QTest::newRow("empty matches all") << "" << QStringList{"order  { 2 }"};
    }
    void matching()
    {
        QFETCH(QString, search);
        const DebugPayload payload = sample();
        QStringList names;
        // Index 2 is the context entry, the third one put into the sample.
        for (const DebugValuePtr &v : payload.getItems()[2].getFilteredValues(search))
            names << v->name();
        QTEST(names, "matching");
    }

    void highlighted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");
        const QString on = QStringLiteral("<span style=\"background-color:#F44336;color:#FFFFFF\"><b>");
        const QString off = QStringLiteral("</b></span>");
        // Matching ignores case, but the text between the tags keeps its own spelling: searching
        // for ABC marks both Abc and abc.
        QTest::newRow("every occurrence, original case") << "Abc abc" << "ABC" << on + "Abc" + off + " " + on + "abc" + off;
        // The search applies to the text as the user sees it. The ampersand is found once, between
        // the two words, and not inside the escapes that replace the angle brackets.
        QTest::newRow("markup escaped") << "<a> & b" << "&" << "&lt;a&gt; " + on + "&amp;" + off + " b";
        QTest::newRow("no search") << "<x>" << "" << "&lt;x&gt;";
        // Line breaks become br tags, as the result is rich text, where a plain line break would
        // show as a blank.
        QTest::newRow("line breaks") << "a\nB" << "b" << "a<br>" + on + "B" + off;
    }
    void highlighted()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QTEST(debugtext::highlighted(text, search), "expected");
    }
};

QTEST_GUILESS_MAIN(TestDebugPayload)
#include "test_debug_payload.moc"
