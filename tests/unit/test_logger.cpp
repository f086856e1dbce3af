/*
 * Logs through the facade and the logger object, then checks what lands in the in-memory history
 * and in app_logs.txt in the documents folder. Most tests create a TestEnv, log a few lines and
 * compare stored texts, counts or replayed records. History and file have separate bounds, and
 * each is checked by filling it to its limit and adding one more line. Switching file output
 * replays the history later from the event loop, so those tests wait with QTRY_COMPARE. The log
 * file has one fixed path, so the tests that write it also remove it.
 */
#include <QtTest>

#include "support/libs/logger/logger.h"
#include "support/test_env.h"

namespace {
// Supplies real compiler-made signatures, so callerMark() is tested on what the build produces and
// not just on typed strings.
struct ServiceRabbitLike {
    // current() stands in the body and so names mark() itself; moved into a shared helper it would
    // name that helper instead.
    static QString mark() { return callerMark(std::source_location::current().function_name()); }
    QString fromLambda()
    {
        // The lambda runs at once, and current() sees its call operator nested in fromLambda().
        // The expected mark therefore ends in "<anonymous", with no closing bracket.
        return [] { return callerMark(std::source_location::current().function_name()); }();
    }
};
// A free function has no class part, so its mark is the namespace and the function name.
QString topLevelFunction() { return callerMark(std::source_location::current().function_name()); }

// Anchored at the start only, so the message after the label is free. The fraction must have
// exactly three or six digits, and FATAL is the one label longer than a letter.
const QRegularExpression lineShape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.(\d{3}|\d{6}) \[(T|D|I|W|E|FATAL)\] )"));

// Returns the records by value: a test holds a snapshot that later log calls do not change.
std::vector<OutputRecord> history() { return service<LimitedConsoleOutput>().getCash(); }
} // namespace

class TestLogger : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so Qt's config, data and cache locations already point at
    // test folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void lineFormat_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("label");
        QTest::newRow("trace") << int(LogLevel::trace) << "[T]";
        QTest::newRow("debug") << int(LogLevel::debug) << "[D]";
        QTest::newRow("info") << int(LogLevel::info) << "[I]";
        QTest::newRow("warning") << int(LogLevel::warning) << "[W]";
        QTest::newRow("error") << int(LogLevel::error) << "[E]";
        QTest::newRow("fatal") << int(LogLevel::fatal) << "[FATAL]";
    }
    void lineFormat()
    {
        QFETCH(int, level);
        QFETCH(QString, label);
        TestEnv env(false);
        // The error row alone passes an error text; the other five pass a null string, which must
        // leave no trace in the line.
        currentLogger()->log(LogLevel(level), "text", level == int(LogLevel::error) ? QStringLiteral("boom") : QString());
        const QString line = env.logLines().last();
        QVERIFY2(lineShape.match(line).hasMatch(), qPrintable(line));
        // The label is followed directly by the message: log() called on the logger adds no caller
        // mark, unlike logI().
        QVERIFY(line.contains(" " + label + " text"));
        // Compared as a bool in both directions, so the suffix must be there for error and missing
        // for the other levels, fatal included.
        QCOMPARE(line.endsWith("text  ERROR: boom"), level == int(LogLevel::error));
    }

    void timestampFraction()
    {
        const QDateTime t = QDateTime::fromString("2026-12-15T08:09:10.042", Qt::ISODateWithMs);
        QCOMPARE(SupportPrinter::formatTime(t, 0), QStringLiteral("2026-12-15 08:09:10.042"));
        // The second argument supplies three more digits behind the milliseconds, padded with
        // zeros: 42 ms and 7 give .042007. With 0 the fraction stays at three digits.
        QCOMPARE(SupportPrinter::formatTime(t, 7), QStringLiteral("2026-12-15 08:09:10.042007"));
    }

    void callerMarks()
    {
        QCOMPARE(ServiceRabbitLike::mark(), QStringLiteral("{anonymous}.ServiceRabbitLike.mark"));
        QCOMPARE(ServiceRabbitLike().fromLambda(), QStringLiteral("{anonymous}.ServiceRabbitLike.fromLambda.<anonymous"));
        QCOMPARE(topLevelFunction(), QStringLiteral("{anonymous}.topLevelFunction"));
        // From here the signatures are literals. Commas, angle brackets and "::" inside the return
        // type and the parameters must not be taken for parts of the name.
        QCOMPARE(callerMark("QCoro::Task<void> App::init(std::shared_ptr<Config>, const AppShellHooks&)"), QStringLiteral("App.init"));
        QCOMPARE(callerMark("void ServiceRabbit::onMessage(const QByteArray&)::<lambda(int)>"),
                 QStringLiteral("ServiceRabbit.onMessage.<anonymous"));
        // Template brackets in the class name stay, while the trailing const and the "[with T =
        // int]" note go.
        QCOMPARE(callerMark("T Box<T>::get() const [with T = int]"), QStringLiteral("Box<T>.get"));
    }

    void facadeMarksTheCaller()
    {
        TestEnv env(false);
        logI("привет");
        QVERIFY(env.logLines().last().endsWith("[I] [TestLogger.facadeMarksTheCaller] привет"));
        // info() on the logger puts its first argument where the facade puts the mark, without
        // brackets.
        currentLogger()->info("Request", "GET /x");
        QVERIFY(env.logLines().last().endsWith("[I] Request GET /x"));
    }

    void hideRule()
    {
        TestEnv env(false);
        // The key is lower case and the message has "Token", so matching ignores case. The whole
        // message is replaced, while the caller mark stays and still tells where the line came
        // from.
        LoggerTools::hideLogsWithThisText() = {"token"};
        logI("new Token issued");
        // Cleared before the check, because a failing QVERIFY returns at once and would leave the
        // key set in this shared list for the tests that follow.
        LoggerTools::hideLogsWithThisText().clear();
        QVERIFY(env.logLines().last().endsWith("[TestLogger.hideRule] HIDED BY LoggerTools.collapseLogsWithThisText key[token]"));
    }

    void historyTrim()
    {
        TestEnv env(false);
        for (int i = 1; i <= 1000; ++i)
            currentLogger()->log(LogLevel::info, QString::number(i));
        QCOMPARE(history().size(), size_t(1000));
        currentLogger()->log(LogLevel::info, "1001");
        // Passing 1000 cuts down to 900 in one go instead of dropping a single record per line. Of
        // 1001 records the oldest 101 go, so the first one left is "102".
        QCOMPARE(history().size(), size_t(900));
        QVERIFY(history().front().record.message == "102");
        for (int i = 0; i < 100; ++i)
            currentLogger()->log(LogLevel::info, "more");
        QCOMPARE(history().size(), size_t(1000));
        // The 100 lines above filled the history to 1000 again; this one shows that the cut
        // repeats.
        currentLogger()->log(LogLevel::info, "again");
        QCOMPARE(history().size(), size_t(900));
    }

    // A whole order context in every debug line must not make the history hold
    // megabytes: the oldest records go once the characters pass the bound.
    void historyBoundedByCharacters()
    {
        TestEnv env(false);
        const QString context(5000, QLatin1Char('c'));
        // 400 records stay far below the bound of 1000, so whatever gets dropped here is dropped
        // for its characters.
        for (int i = 1; i <= 400; ++i)
            currentLogger()->log(LogLevel::debug, QString::number(i) + QLatin1Char(' ') + context);
        const auto &output = service<LimitedConsoleOutput>();
        QVERIFY(output.chars() <= LimitedConsoleOutput::maximumChars);
        // The lower limit catches a trim that throws away far more than it must, such as emptying
        // the history.
        QVERIFY(output.chars() > LimitedConsoleOutput::maximumChars / 2);
        const auto kept = history();
        QVERIFY(kept.size() < 100);
        QVERIFY(kept.back().record.message.startsWith(QStringLiteral("400 ")));
        QVERIFY(kept.back().text().size() > 5000); // lines themselves are kept whole

        // Short lines after the long ones: the count bound is back in charge.
        for (int i = 0; i < 1000; ++i)
            currentLogger()->log(LogLevel::info, QStringLiteral("short"));
        QVERIFY(history().size() >= 900);
        QVERIFY(history().front().record.message == QStringLiteral("short"));
        // At most 1000 short lines remain, so a total that did not subtract the dropped long
        // records would show up here.
        QVERIFY(output.chars() < 100'000);
    }

    void fileOutput()
    {
        TestEnv env(false);
        const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/app_logs.txt";
        // Rows left by an earlier run would be counted too and shift the numbers below.
        QFile::remove(path);
        registerLogger(true);
        for (int i = 1; i <= 500; ++i)
            currentLogger()->log(LogLevel::info, QString::number(i));
        auto *file = service<LimitedFileOutput>().file();
        QVERIFY(file);
        QCOMPARE(file->readLines().size(), 500);
        currentLogger()->log(LogLevel::info, "501");
        QStringList lines = file->readLines();
        // The file has its own bound: the 501st line cuts it to 400, so 101 rows go and "102"
        // comes first.
        QCOMPARE(lines.size(), 400);
        QVERIFY(lines.first().endsWith(" 102"));
        QVERIFY(lines.last().endsWith(" 501"));

        const QString longText(6000, QLatin1Char('x'));
        currentLogger()->log(LogLevel::info, longText);
        // A line is cut to 5000 characters in the file, while the history keeps the same line
        // whole.
        QCOMPARE(file->readLines().last().size(), 5000);
        QVERIFY(history().back().text().size() > 6000);

        // A new run counts the rows already there and keeps appending.
        registerLogger(true);
        currentLogger()->log(LogLevel::info, "next run");
        // 400 rows after the cut, plus the long line, plus "next run". A count starting at zero
        // would give 1 and let the file outgrow its bound.
        QCOMPARE(service<LimitedFileOutput>().file()->rows, 402);
        QFile::remove(path);
    }

    void aLogFileWithWindowsLineEndingsIsReadLineByLine()
    {
        // Opened and saved in Notepad, the file has CRLF line endings: the next
        // run counts its rows and reads its lines as if they had plain ones.
        TestEnv env(false);
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = dir + "/app_logs.txt";
        QVERIFY(QDir().mkpath(dir));
        QFile edited(path);
        // Opened without the Text flag, so the "\r\n" bytes reach the disk unchanged on each
        // platform.
        QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
        edited.write("one\r\ntwo\r\nthree\r\n");
        edited.close();
        registerLogger(true);
        currentLogger()->log(LogLevel::info, "four");
        auto *file = service<LimitedFileOutput>().file();
        QVERIFY(file);
        // Three rows found in the file plus the one just logged.
        QCOMPARE(file->rows, 4);
        const QStringList lines = file->readLines();
        QCOMPARE(lines.mid(0, 3), QStringList({"one", "two", "three"}));
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.last().endsWith(" four"));
        QFile::remove(path);
    }

    void switchingFileOutputReplaysTheHistory()
    {
        TestEnv env(false);
        const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/app_logs.txt";
        QFile::remove(path);
        logI("first");
        logI("second");
        updateLogger(false, 1); // already off: nothing changes
        QCOMPARE(history().size(), size_t(2));

        // The second argument is the pause in milliseconds before a replayed line. The replay
        // needs the event loop, which QTRY_COMPARE keeps running.
        updateLogger(true, 1);
        QTRY_COMPARE(history().size(), size_t(2));
        const QString replayed = history().front().text();
        QCOMPARE(QRegularExpression(R"(\d{4}-\d{2}-\d{2} )").globalMatch(replayed).hasNext(), true);
        // A replayed record holds the old formatted line as its message, so it has two timestamps:
        // that of the replay and the original one.
        QVERIFY2(replayed.count(QRegularExpression(R"(\d{4}-\d{2}-\d{2} \d{2}:)")) == 2, qPrintable(replayed));
        QVERIFY(replayed.contains("[I] [TestLogger.switchingFileOutputReplaysTheHistory] first"));
        QTRY_COMPARE(service<LimitedFileOutput>().file()->readLines().size(), 2);

        updateLogger(false, 1);
        QTRY_COMPARE(history().size(), size_t(2));
        // Switching off replays the already replayed text, which adds a third timestamp.
        QCOMPARE(history().back().text().count(QRegularExpression(R"(\d{4}-\d{2}-\d{2} \d{2}:)")), 3);
        QVERIFY(!registry().isRegistered<LimitedFileOutput>());
        QFile::remove(path);
    }

    // Switched on and off again before the first replay ended: nothing of the
    // history is lost, and the file output that was switched off writes no more.
    void switchDuringAReplay()
    {
        TestEnv env(false);
        const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/app_logs.txt";
        QFile::remove(path);
        logI("first");
        logI("second");
        logI("third");
        // The long pause leaves time to switch off again before the first line is replayed.
        updateLogger(true, 200);
        FileSource *file = service<LimitedFileOutput>().file();
        QVERIFY(!file); // nothing written yet: the first line comes after 200 ms
        updateLogger(false, 1);
        QTRY_COMPARE(history().size(), size_t(3));
        // Original line plus two switches makes three timestamps, although the first replay was
        // cut short.
        for (const OutputRecord &r : history())
            QCOMPARE(r.text().count(QRegularExpression(R"(\d{4}-\d{2}-\d{2} \d{2}:)")), 3);
        QVERIFY(history().back().text().endsWith("] third"));
        FileSource written(path);
        QCOMPARE(written.readLines().size(), 3);
        // Longer than the three pauses of 200 ms the first replay would have needed, so a replay
        // still running would add lines by now.
        QTest::qWait(800);
        QCOMPARE(written.readLines().size(), 3);
        QCOMPARE(history().size(), size_t(3));
        QFile::remove(path);
    }

    void extraOutputsSurviveTheSwitch()
    {
        // Records whatever reaches an extra output; the test shares ownership, so it can read the
        // lines after the switch.
        struct Capture : LogOutput {
            QStringList lines;
            void output(const OutputRecord &r) override { lines << r.text(); }
        };
        TestEnv env(false);
        auto capture = std::make_shared<Capture>();
        registerLogger(false, {}, {}, {}, {capture});
        logI("before");
        updateLogger(true, 1);
        QTRY_COMPARE(history().size(), size_t(1)); // the replay has run
        logI("after");
        // The replayed copy of "before" reaches the history and the file, not the extra outputs.
        QCOMPARE(capture->lines.size(), 2);
        QVERIFY(capture->lines.first().endsWith("] before"));
        QVERIFY(capture->lines.last().endsWith("after"));
        QCOMPARE(service<LimitedFileOutput>().file()->readLines().size(), 2);
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/app_logs.txt");
    }
};

// No GUI is needed, but the core application it creates supplies the event loop for the replays.
QTEST_GUILESS_MAIN(TestLogger)
#include "test_logger.moc"
