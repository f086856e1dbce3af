#include <QOperatingSystemVersion>
#include <QtTest>

#include "support/libs/debug/screen_logs_state.h"
#include "support/test_env.h"
#include "support/tools/tools_flushbar.h"
#include "ui/debug/debug_data_model.h"
#include "ui/debug/screen_logs_model.h"

namespace {
const QString six = QStringLiteral("2024-05-01 10:20:30.123456 [I] ");
const QString three = QStringLiteral("2024-05-01 10:20:30.123 [I] ");

QString json(const std::optional<Json> &j) { return j ? QString::fromStdString(j->dump()) : QStringLiteral("none"); }
QString opt(const std::optional<QString> &s) { return s ? *s : QStringLiteral("none"); }
} // namespace

class TestScreenLogs : public QObject {
    Q_OBJECT
private slots:
    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("request");
        QTest::newRow("six-digit fraction: level letter")
            << "2024-05-01 10:20:30.123456 [W] [A.b] warn" << "10:20:30" << "W" << "#FFEB3B" << "[A.b] warn" << false;
        QTest::newRow("three-digit fraction: index 28 is the message's first letter")
            << three + "[A.b] info" << "10:20:30" << "[" << "#FFFFFF" << "[A.b] info" << false;
        QTest::newRow("three-digit fraction starting with E reads as an error")
            << three + "Error text" << "10:20:30" << "E" << "#F44336" << "Error text" << false;
        QTest::newRow("28 characters or fewer: error") << "2024-05-01 10:20:30.1 [I] ab" << "10:20:30" << "E" << "#F44336" << "ab" << false;
        QTest::newRow("no time stamp") << "some free text that is long enough to have index 28"
                                       << "" << "e" << "#FFFFFF" << "some free text that is long enough to have index 28" << false;
        QTest::newRow("request line") << six + "Request => [GET https://h.example/x] headers[{}] data[]" << "10:20:30" << "I" << "#FFFFFF"
                                      << "Request => [GET https://h.example/x] headers[{}] data[]" << true;
        QTest::newRow("request line without data stays text")
            << six + "Request <= [GET https://h.example/x] headers[{}] Exception [connectionError] [refused]" << "10:20:30" << "I"
            << "#FFFFFF" << "Request <= [GET https://h.example/x] headers[{}] Exception [connectionError] [refused]" << false;
        QTest::newRow("caller-marked request text stays text")
            << six + "[X.y] Request <= [GET https://h.example/x] data[1]" << "10:20:30" << "I" << "#FFFFFF"
            << "[X.y] Request <= [GET https://h.example/x] data[1]" << false;
    }
    void parseLine()
    {
        QFETCH(QString, line);
        const LogItem item = screenlogs::parseLine(line, true);
        QCOMPARE(item.rawText, line);
        QVERIFY(item.isOldSession);
        QTEST(item.dateText, "date");
        QTEST(item.logLevel, "level");
        QTEST(item.color(), "color");
        QTEST(item.displayText, "display");
        QTEST(item.kind == LogItem::Kind::request, "request");
    }

    void requestShapes_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("headersJson");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("dataJson");
        QTest::addColumn<bool>("hasError");
        QTest::newRow("request with a printed map of headers")
            << R"(Request => [POST https://h.example/api/v1/terminals/t/tasks] headers[{Authorization: *****, content-type: application/json}] data[{"id":1,"list":[1,2]}])"
            << "=> POST https://h.example/api/v1/terminals/t/tasks" << "none" << "{Authorization: *****, content-type: application/json}"
            << R"({"Authorization":"*****","content-type":"application/json"})" << R"({"id":1,"list":[1,2]})"
            << R"({"id":1,"list":[1,2]})" << false;
        QTest::newRow("answer 200") << R"(Request <= [GET https://h.example/a] code[200] headers[{}] data[ {"ok":true} ])"
                                    << "<= GET https://h.example/a" << "200" << "{}" << "{}" << R"({"ok":true})" << R"({"ok":true})" << false;
        QTest::newRow("answer 404 is an error") << "Request <= [GET https://h.example/api/v1/payload/42] code[404] headers[{x: 1}] data[not found]"
                                                << "<= GET https://h.example/api/v1/payload/42" << "404" << "{x: 1}" << R"({"x":"1"})"
                                                << "not found" << "none" << true;
        QTest::newRow("error with answer, rebuilt from segments")
            << R"(Request <= [GET https://h.example/b] ERROR 500 headers[{a: 1, b: x}] [GET https://h.example/b] code[500] data[{"e":"boom"}])"
            << "<= GET https://h.example/b" << "500" << "{a: 1, b: x}" << R"({"a":"1","b":"x"})" << R"({"e":"boom"})" << R"({"e":"boom"})"
            << true;
        QTest::newRow("error without headers first: from the first bracket")
            << "Request <= [GET https://h.example/c] ERROR [GET https://h.example/c] code[502] data[bad gateway]"
            << "<= GET https://h.example/c" << "502" << "none" << "none" << "bad gateway" << "none" << true;
        QTest::newRow("empty data") << "Request => [GET https://h.example/d] headers[] data[]"
                                    << "=> GET https://h.example/d" << "none" << "" << "none" << "" << "none" << false;
    }
    void requestShapes()
    {
        QFETCH(QString, display);
        TestEnv env;
        const LogItem item = screenlogs::parseLine(six + display, false);
        QCOMPARE(item.kind, LogItem::Kind::request);
        QTEST(item.url, "url");
        QTEST(opt(item.code), "code");
        QTEST(opt(item.headers), "headers");
        QTEST(json(item.headersJson), "headersJson");
        QTEST(item.data, "data");
        QTEST(json(item.dataJson), "dataJson");
        QTEST(item.hasError(), "hasError");
        QVERIFY2(!env.logContains("ScreenLogs"), qPrintable(env.logText()));
    }

    void malformedRequestKeepsWhatWasFound()
    {
        TestEnv env;
        const LogItem item = screenlogs::parseLine(six + "Request <= [GET https://h.example/e] code[200 headers data", false);
        QCOMPARE(item.url, QStringLiteral("<= GET https://h.example/e"));
        QVERIFY(!item.code);
        QCOMPARE(item.data, QString());
        QVERIFY(env.logContains("ScreenLogs"));
    }

    void requestDetails()
    {
        const LogItem item = screenlogs::parseLine(six + "Request <= [GET https://h.example/a] code[404] headers[{x: 1}] data[not found]", false);
        const DebugPayload details = item.details();
        QCOMPARE(details.getItems().size(), size_t(3));
        QCOMPARE(details.toFilteredText(QString()), QStringLiteral("\nCode:\nCode: 404\nHeaders:\nx: 1\nBody:\nBody: not found"));
    }

    void buildFiltersAndSearch()
    {
        TestEnv env;
        ScreenLogsState state;
        const QStringList history{six + "Request => [GET https://h.example/a] headers[{}] data[]",
                                  six + "[ToolsStorage.getString] getString[k][v]",
                                  six + "Request <= [GET https://h.example/a] code[200] headers[{}] data[ok]"};
        const QStringList file{three + "old one", three + "Request => [GET https://h.example/old] headers[{}] data[]"};
        state.build(history, file);
        // Newest first: history, the old-session title, the file, the end title.
        QCOMPARE(state.items.size(), size_t(7));
        QCOMPARE(state.items[0].url, QStringLiteral("<= GET https://h.example/a"));
        QCOMPARE(state.items[3].kind, LogItem::Kind::title);
        QCOMPARE(state.items[3].displayText, QStringLiteral("Old session logs\nLines count[2]\nMax Cash Size[500]"));
        QCOMPARE(state.items[3].logLevel, QStringLiteral("E"));
        QVERIFY(state.items[4].isOldSession);
        QCOMPARE(state.items[4].url, QStringLiteral("=> GET https://h.example/old"));
        QCOMPARE(state.items[6].displayText, QStringLiteral("Logs End\nLines count[6]\nMax Cash Size[1000]"));

        // The default filter shows only requests: titles and storage lines are hidden.
        QCOMPARE(state.included, QStringList{"request"});
        QCOMPARE(state.displayed, (std::vector<int>{0, 2, 4}));
        state.tapFilter(QStringLiteral("Request"));
        QCOMPARE(state.displayed.size(), size_t(7));
        state.longPressFilter(QStringLiteral("ToolsStorage"));
        QVERIFY(state.isExcluded(QStringLiteral("toolsstorage")));
        QCOMPARE(state.displayed.size(), size_t(6));
        state.tapFilter(QStringLiteral("ToolsStorage")); // back to neutral
        QCOMPARE(state.displayed.size(), size_t(7));
        // The empty chip matches every line: excluded, nothing is left; tapped again, all is back.
        state.longPressFilter(QString());
        QVERIFY(state.displayed.empty());
        state.tapFilter(QString());
        QCOMPARE(state.displayed.size(), size_t(7));
        state.setSearch(QStringLiteral("OLD"));
        QCOMPARE(state.search, QStringLiteral("old"));
        QCOMPARE(state.displayed, (std::vector<int>{3, 4, 5}));
        state.setSearch(QString());
        QCOMPARE(state.displayed.size(), size_t(7));

        // Saving writes every item, titles as empty lines, filters ignored.
        state.tapFilter(QStringLiteral("Request"));
        QCOMPARE(state.saveText(), history[2] + "\n" + history[1] + "\n" + history[0] + "\n\n" + file[1] + "\n" + file[0] + "\n\n");
        QCOMPARE(ScreenLogsState::saveFileName(1700000000123), QStringLiteral("logs-1700000000123.txt"));
    }

    void withoutFileOnlyTheEndTitle()
    {
        ScreenLogsState state;
        state.build({six + "a"}, std::nullopt);
        QCOMPARE(state.items.size(), size_t(2));
        QCOMPARE(state.items[1].displayText, QStringLiteral("Logs End\nLines count[1]\nMax Cash Size[1000]"));
        ScreenLogsState empty;
        empty.build({six + "a"}, QStringList{});
        QCOMPARE(empty.items.size(), size_t(2)); // an empty file adds no title
    }

    void modelLoadsOffTheMainLoop()
    {
        TestEnv env;
        ScreenLogsModel model;
        model.setFilters({QStringLiteral("Request"), QStringLiteral("ToolsStorage"), QString()});
        model.loadAsync({six + "Request <= [GET https://h.example/e] code[200 headers data",
                         six + "Request <= [GET https://h.example/a] code[404] headers[{}] data[Not found]",
                         six + "[ToolsStorage.getString] getString[k][v]"},
                        std::nullopt);
        QVERIFY(model.loading());
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.totalCount(), 4);
        QCOMPARE(model.rowCount(), 2);
        // The worker's parse failure is logged once back on the main loop.
        QVERIFY(env.logContains("ScreenLogs  ERROR: no bracketed value"));
        QCOMPARE(model.chips().at(0).toMap().value("state").toString(), QStringLiteral("included"));

        // Newest first: the 404 answer in red, the address only.
        const QModelIndex first = model.index(0);
        QCOMPARE(model.data(first, ScreenLogsModel::BodyRole).toString(), QStringLiteral("<= GET https://h.example/a"));
        QVERIFY(!model.data(first, ScreenLogsModel::RichRole).toBool());
        QCOMPARE(model.data(first, ScreenLogsModel::BodyColorRole).toString(), QStringLiteral("#F44336"));
        QCOMPARE(model.data(first, ScreenLogsModel::DateRole).toString(), QStringLiteral("10:20:30"));
        DebugDataModel *details = model.details(0);
        QVERIFY(details);
        QCOMPARE(details->filteredText(), QStringLiteral("\nCode:\nCode: 404\nBody:\nBody: Not found")); // "{}" headers: an entry without values
        model.setSearch(QStringLiteral("EXAMPLE/A"));
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.data(model.index(0), ScreenLogsModel::BodyRole).toString().contains("<b>example/a</b>"));
        QVERIFY(model.data(model.index(0), ScreenLogsModel::RichRole).toBool());
        model.setSearch(QString());

        model.tapChip(0);
        QCOMPARE(model.rowCount(), 4);
        model.longPressChip(2); // the empty chip: nothing is left
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.chips().at(2).toMap().value("state").toString(), QStringLiteral("excluded"));
        model.tapChip(2);
        QCOMPARE(model.rowCount(), 4);

        // Long bodies are cut to 200 characters, 2000 when expanded.
        model.loadLines({six + "[A.b] " + QString(3000, QLatin1Char('x'))}, std::nullopt);
        model.tapChip(0); // "request" off again
        QCOMPARE(model.data(model.index(0), ScreenLogsModel::BodyRole).toString().size(), 200);
        model.toggle(0);
        QCOMPARE(model.data(model.index(0), ScreenLogsModel::BodyRole).toString().size(), 2000);
    }

    void modelSaves()
    {
        TestEnv env;
        ScreenLogsModel model;
        model.loadLines({six + "a", six + "b"}, QStringList{three + "old"});
        const QString path = env.folder() + "/chosen.txt";
        QVERIFY(model.saveTo(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), six + "b\n" + six + "a\n\n" + three + "old\n\n");
        QVERIFY(model.suggestedFileName().startsWith("logs-"));
        QVERIFY(!model.saveTo(env.folder() + "/missing/dir/x.txt"));

        // Without a file dialog the file goes to the documents folder, and the message says where.
        const QString saved = model.saveToDocuments();
        QVERIFY(saved.startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/logs-"));
        QFile inDocuments(saved);
        QVERIFY(inDocuments.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(inDocuments.readAll()), six + "b\n" + six + "a\n\n" + three + "old\n\n");
        if (registry().isRegistered<ToolsFlushbar>())
            QCOMPARE(service<ToolsFlushbar>().text(), "Saved: " + saved);
        inDocuments.remove();
    }

    void chosenFilePath_data()
    {
        const bool windows = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("drive letter")
            << "file:///C:/Users/guest/Documents/logs-1.txt"
            << (windows ? "C:/Users/guest/Documents/logs-1.txt" : "/C:/Users/guest/Documents/logs-1.txt");
        QTest::newRow("posix path") << "file:///home/guest/logs-1.txt" << "/home/guest/logs-1.txt";
        QTest::newRow("escapes decoded") << "file:///home/guest/%D0%BB%D0%BE%D0%B3%D0%B8%20%231/logs-1.txt"
                                         << "/home/guest/логи #1/logs-1.txt";
        QTest::newRow("share on a host") << "file://server/share/logs-1.txt" << "//server/share/logs-1.txt";
        QTest::newRow("not a file address") << "https://127.0.0.1/logs-1.txt" << "";
    }
    void chosenFilePath()
    {
        QFETCH(QString, url);
        QTEST(ScreenLogsModel::chosenFilePath(QUrl(url)), "path");
    }

    // The dialog's own addresses come back to the same files, whatever the folder's name holds.
    void saveDialogRoundTrip()
    {
        TestEnv env;
        ScreenLogsModel model;
        model.loadLines({six + "a"}, std::nullopt);
        QVERIFY(model.documentsFolderUrl().isLocalFile());
        QCOMPARE(ScreenLogsModel::chosenFilePath(model.documentsFolderUrl()),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QVERIFY(ScreenLogsModel::chosenFilePath(model.suggestedFileUrl()).endsWith(QLatin1Char('/') + model.suggestedFileName()));
        const QString folder = env.folder() + QStringLiteral("/логи #1 100%");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(model.saveToUrl(QUrl::fromLocalFile(folder + QStringLiteral("/chosen.txt"))));
        QFile file(folder + QStringLiteral("/chosen.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), six + "a\n\n");
        QVERIFY(!model.saveToUrl(QUrl(QStringLiteral("https://127.0.0.1/x.txt"))));
    }

    void tryParseJson_data()
    {
        QTest::addColumn<QString>("text"); // "none" for none
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "none" << "none";
        QTest::newRow("json") << R"([1,"a"])" << R"([1,"a"])";
        QTest::newRow("printed map") << "{a: 1, b: x y}" << R"({"a":"1","b":"x y"})";
        QTest::newRow("nested printed map fails") << "{a: {b: 1}}" << "none";
        QTest::newRow("plain text") << "not found" << "none";
    }
    void tryParseJson()
    {
        QFETCH(QString, text);
        const std::optional<QString> in = text == QLatin1String("none") ? std::nullopt : std::optional<QString>(text);
        QTEST(json(screenlogs::tryParseJson(in)), "expected");
    }
};

QTEST_GUILESS_MAIN(TestScreenLogs)
#include "test_screen_logs.moc"
