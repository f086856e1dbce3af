/*
 * Checks the row list that the debug view's model builds from a payload, and how searching and
 * expanding change it. The model turns each payload entry into a heading followed by its values,
 * and a list among those values stays a single row until it is toggled. A search recolours and
 * marks rows but neither adds nor removes any. The tests flatten the rows into short strings and
 * compare them with strings built the same way, so one comparison covers kind, depth, text,
 * colours and highlighting.
 */
#include <QRegularExpression>
#include <QtTest>

#include "support/libs/debug/debug_payload.h"
#include "ui/debug/debug_data_model.h"

namespace {
// Colours are compared as text. Qt's eight-digit form puts the opacity first: 4D is 77 of 255,
// about 30 %, and CC is 204 of 255, or 80 %.
const QString white = QStringLiteral("#FFFFFF");
const QString none = QStringLiteral("transparent");
const QString tint = QStringLiteral("#4DF44336");    // red at 30 %
const QString redText = QStringLiteral("#CCF44336"); // red at 80 %
const QString value = QStringLiteral("#8AFFFFFF");   // white at 54 %
const QString yellow = QStringLiteral("#CCFFEB3B");  // yellow at 80 %

// Collapsed, this payload gives six rows, a heading and one value for each of the three entries.
// Row 5 is the order list, the only one among them that can be expanded, and the tests address
// rows by these indexes.
DebugPayload sample()
{
    DebugPayload payload(QStringLiteral("ScreenHome"));
    payload.put(QStringLiteral("terminalId"), QStringLiteral("t-1"));
    payload.put(QStringLiteral("config"), Json{{"session_timeout", 240}});
    payload.put(QStringLiteral("context"), Json{{"order", {{"number", 17}, {"items", Json::array({{{"name", "Борщ"}}})}}}});
    return payload;
}

// One line per row: kind, depth, the text without markup, colour, background, "hl" when something is highlighted.
QStringList summary(const DebugDataModel &model)
{
    QStringList out;
    for (const DebugDataModel::Row &r : model.rows()) {
        QString text = r.text;
        // Must be read before the next step, which removes the tags that reveal a highlight.
        const bool marked = text.contains(QLatin1String("<span"));
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        // Text, colours and marker go into one arg() call, so a percent sign with a digit inside
        // the text is not taken for a placeholder.
        out << QStringLiteral("%1 %2 %3 %4 %5%6").arg(r.kind).arg(r.depth).arg(text, r.color, r.background, marked ? " hl" : "");
    }
    return out;
}

// Builds an expected line in the format of summary(); the two format strings must be changed
// together.
QString row(const QString &kind, const QString &text, const QString &color, const QString &background, bool marked = false, int depth = 0)
{
    return QStringLiteral("%1 %2 %3 %4 %5%6").arg(kind).arg(depth).arg(text, color, background, marked ? " hl" : "");
}
} // namespace

class TestDebugDataModel : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no search") << ""
                                   << QStringList{row("heading", "terminalId", white, none), row("value", "terminalId: t-1", value, none),
                                                  row("heading", "config", white, none), row("value", "session_timeout: 240", value, none),
                                                  row("heading", "context", white, none), row("list", "order  { 2 }", yellow, none)};
        // A match deep inside marks the entry and every enclosing list, which stay collapsed.
        QTest::newRow("deep match") << "БОРЩ"
                                    << QStringList{row("heading", "terminalId", white, none), row("value", "terminalId: t-1", value, none),
                                                   row("heading", "config", white, none), row("value", "session_timeout: 240", value, none),
                                                   row("heading", "context", redText, tint), row("list", "order  { 2 }", yellow, tint)};
        // A match in the entry's name alone is highlighted in the heading and leaves the
        // background plain. The tint is reserved for headings and lists with a match somewhere
        // beneath them.
        QTest::newRow("entry name only") << "config"
                                         << QStringList{row("heading", "terminalId", white, none), row("value", "terminalId: t-1", value, none),
                                                        row("heading", "config", white, none, true), row("value", "session_timeout: 240", value, none),
                                                        row("heading", "context", white, none), row("list", "order  { 2 }", yellow, none)};
        // Shows both effects at once. The name config has no t but its value session_timeout does,
        // so its heading gets red text and a tint without a highlight. The other two names contain
        // a t themselves, so they stay white and are highlighted, and their matching values add
        // the tint. The order list is tinted because of items inside it.
        QTest::newRow("value and entry name") << "t"
                                              << QStringList{row("heading", "terminalId", white, tint, true), row("value", "terminalId: t-1", value, none, true),
                                                             row("heading", "config", redText, tint), row("value", "session_timeout: 240", value, none, true),
                                                             row("heading", "context", white, tint, true), row("list", "order  { 2 }", yellow, tint)};
        // The list's own name matches but nothing inside it does, so its row is highlighted
        // without a tint, while the heading above it is tinted.
        QTest::newRow("list name") << "order"
                                   << QStringList{row("heading", "terminalId", white, none), row("value", "terminalId: t-1", value, none),
                                                  row("heading", "config", white, none), row("value", "session_timeout: 240", value, none),
                                                  row("heading", "context", redText, tint), row("list", "order  { 2 }", yellow, none, true)};
    }
    void rows()
    {
        QFETCH(QString, search);
        DebugDataModel model(sample());
        model.setSearch(search);
        // The search is stored in lower case, so БОРЩ reads back as борщ.
        QCOMPARE(model.search(), search.toLower());
        QTEST(summary(model), "expected");
        // Still six rows: a match inside a collapsed list does not open it.
        QCOMPARE(model.rowCount(), 6);
    }

    void expandingLists()
    {
        DebugDataModel model(sample());
        QCOMPARE(model.title(), QStringLiteral("ScreenHome"));
        model.toggle(5); // the order
        QCOMPARE(summary(model).mid(5), (QStringList{row("list", "order  { 2 }", yellow, none), row("value", "number: 17", value, none, false, 1),
                                                      row("list", "items  [ 1 ]", yellow, none, false, 1)}));
        QVERIFY(model.rows()[5].expanded);
        model.toggle(1); // a simple value: nothing happens
        // An index past the last row is ignored as well. The count of 8 below is the six collapsed
        // rows plus the two children of the order.
        model.toggle(42);
        QCOMPARE(model.rowCount(), 8);
        // Row 7 is the items list. Opening it adds its single element as row 8, one level deeper.
        model.toggle(7);
        QCOMPARE(summary(model).at(8), row("list", "items_1  { 1 }", yellow, none, false, 2));
        // Opened lists stay open while the search changes.
        model.setSearch(QStringLiteral("борщ"));
        // Rows that do not match stay in the list: number: 17 keeps the plain background between
        // tinted lists.
        QCOMPARE(summary(model).mid(5), (QStringList{row("list", "order  { 2 }", yellow, tint), row("value", "number: 17", value, none, false, 1),
                                                      row("list", "items  [ 1 ]", yellow, tint, false, 1),
                                                      row("list", "items_1  { 1 }", yellow, tint, false, 2)}));
        model.toggle(5); // closing the outer list hides the inner ones
        QCOMPARE(model.rowCount(), 6);
        model.toggle(5);
        // Nine rows again, because the items list kept its expanded state while its parent was
        // closed.
        QCOMPARE(model.rowCount(), 9); // and reopening shows them as they were
        model.setPayload(sample()); // a new payload starts collapsed
        QCOMPARE(model.rowCount(), 6);
    }

    void sharedText()
    {
        DebugDataModel model(sample());
        model.setSearch(QStringLiteral("17"));
        // The text covers the whole matching entry, whether or not its lists are expanded. List
        // names are written even without a match of their own, but a simple value that does not
        // match leaves an empty line, hence the line break at the end in place of the dish name.
        QCOMPARE(model.filteredText(), QStringLiteral("\ncontext:\norder  { 2 }:\nnumber: 17\nitems  [ 1 ]:\nitems_1  { 1 }:\n"));
        model.setSearch(QString());
        QCOMPARE(model.filteredText(), sample().toFilteredText(QString()));
    }
};

QTEST_GUILESS_MAIN(TestDebugDataModel)
#include "test_debug_data_model.moc"
