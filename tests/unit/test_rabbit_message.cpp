// The broker message envelope and its two kinds of data.
#include <QtTest>
#include "support/json_test_type.h"

#include "app/models/rabbit/rabbit_message.h"
#include "support/libs/json_decode.h"
#include "support/utils/date_time_text.h"

namespace {

// Wraps a data object in a create_task envelope. The outer method picks the kind of data; the
// method inside the data is the task's own command and is left alone here.
Json task(Json data)
{
    return Json{{"method", "create_task"}, {"data", std::move(data)}};
}

// A task with each field that the decoding test reads set to a value of its own. The two terminal
// ids differ on purpose, "display-1" for the task and "pos-1" in the payload, so mixing them up
// makes a comparison fail.
Json fullTask()
{
    return Json{{"id", "task-1"},
                {"terminal_id", "display-1"},
                {"component_key", "dalvi-app"},
                {"relative_expiration", 59.9},
                {"method", "dv_update_context"},
                {"payload", {{"terminalId", "pos-1"}, {"orderOpened", false}}},
                {"created_at", "2024-05-01T09:00:01.005Z"}};
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. The tests decode through RabbitMessage::fromJson
// and look into the variant it fills: CreateTaskData, UpdateConfigData, or the plain Json for
// another method. They share no state.
class TestRabbitMessage : public QObject {
    Q_OBJECT
private slots:
    void createTaskIsDecodedWithItsDefaults()
    {
        const RabbitMessage m = RabbitMessage::fromJson(task(fullTask()));
        QVERIFY(!m.isConfigUpdate());
        // Follows from data.method being "dv_update_context", not from the envelope's
        // "create_task".
        QVERIFY(m.isDvUpdateContext());
        QCOMPARE(m.terminalId(), QStringLiteral("display-1"));
        QCOMPARE(m.componentKey(), QStringLiteral("dalvi-app"));
        // std::get throws when the variant holds another kind, so this also checks which kind was
        // chosen.
        const auto &d = std::get<CreateTaskData>(m.data);
        QCOMPARE(d.id, QStringLiteral("task-1"));
        // The fraction is cut off, not rounded: 59.9 becomes 59, not 60.
        QCOMPARE(d.relativeExpiration, 59LL);
        QCOMPARE(d.payload.terminalId, std::optional<QString>(QStringLiteral("pos-1")));
        QCOMPARE(d.createdAt->dateTime(), QDateTime(QDate(2024, 5, 1), QTime(9, 0, 1, 5), Qt::UTC));

        // Absent and null texts read as "", the expiration as 0, the creation time as none.
        const RabbitMessage bare = RabbitMessage::fromJson(
            task(Json{{"terminal_id", nullptr}, {"payload", Json::object()}, {"created_at", nullptr}}));
        // The payload is empty but present; leaving it out is an error, as the "no context" row
        // below shows.
        const auto &b = std::get<CreateTaskData>(bare.data);
        QCOMPARE(b.id, QString());
        QCOMPARE(b.terminalId, QString());
        QCOMPARE(b.method, QString());
        QCOMPARE(b.relativeExpiration, 0LL);
        QVERIFY(!b.createdAt);
        // The envelope is still create_task, but the empty inner method does not make it a context
        // update.
        QVERIFY(!bare.isDvUpdateContext());
    }

    // The expected time has millisecond precision; digits four to six of the fraction go into a
    // column of their own.
    void creationTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<int>("microsecond"); // below the millisecond
        const QDate day(2024, 5, 1);
        QTest::newRow("UTC") << "2024-05-01T09:00:00Z" << QDateTime(day, QTime(9, 0), Qt::UTC) << 0;
        // 12:00 at +03:00 is 09:00 UTC, and the decoded value is in UTC rather than keeping the
        // offset.
        QTest::newRow("offset") << "2024-05-01T12:00:00.250+03:00" << QDateTime(day, QTime(9, 0, 0, 250), Qt::UTC) << 0;
        QTest::newRow("offset without colon") << "2024-05-01T12:00:00+0300" << QDateTime(day, QTime(9, 0), Qt::UTC) << 0;
        QTest::newRow("no zone is local") << "2024-05-01T09:00:00.123" << QDateTime(day, QTime(9, 0, 0, 123), Qt::LocalTime) << 0;
        // The fraction .123456 splits into 123 ms in the QDateTime and 456 microseconds beside it.
        QTest::newRow("microseconds") << "2024-05-01T09:00:00.123456Z" << QDateTime(day, QTime(9, 0, 0, 123), Qt::UTC) << 456;
        // .000001999 gives 0 ms and 1 microsecond; the last 999 ns are cut, not rounded up to 2.
        QTest::newRow("nanoseconds dropped") << "2024-05-01T09:00:00.000001999Z" << QDateTime(day, QTime(9, 0), Qt::UTC) << 1;
        QTest::newRow("blank separator") << "2024-05-01 09:00:00" << QDateTime(day, QTime(9, 0), Qt::LocalTime) << 0;
    }
    void creationTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QFETCH(int, microsecond);
        Json data = fullTask();
        data["created_at"] = text.toStdString();
        // auto copies the optional, so it stays valid after the temporary message is gone.
        const auto created = std::get<CreateTaskData>(RabbitMessage::fromJson(task(data)).data).createdAt;
        QVERIFY(created);
        QCOMPARE(created->dateTime(), expected);
        // QDateTime's equality compares moments, so UTC and local values can be equal; the kind of
        // time needs its own check.
        QCOMPARE(created->timeSpec(), expected.timeSpec());
        QCOMPARE(created->microsecond(), microsecond);
    }

    // The path names the offending key, with dots between levels, and is empty when the root
    // itself is wrong.
    void malformedEnvelopes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("path");
        QTest::newRow("array") << QByteArray("[1,2]") << "";
        QTest::newRow("no method") << QByteArray(R"({"data":{}})") << "method";
        QTest::newRow("no data") << QByteArray(R"({"method":"create_task"})") << "data";
        QTest::newRow("data not an object") << QByteArray(R"({"method":"create_task","data":[1]})") << "data";
        QTest::newRow("no context") << QByteArray(R"({"method":"create_task","data":{"terminal_id":"x"}})") << "data.payload";
        // The path continues into the nested context, so an error there is reported from the
        // envelope's root.
        QTest::newRow("bad context") << QByteArray(R"({"method":"create_task","data":{"payload":{"order":{"id":5}}}})")
                                     << "data.payload.order.id";
        // An absent id reads as "", but one of the wrong type is refused.
        QTest::newRow("id a number") << QByteArray(R"({"method":"create_task","data":{"id":5,"payload":{}}})") << "data.id";
        QTest::newRow("bad time") << QByteArray(R"({"method":"create_task","data":{"payload":{},"created_at":"yesterday"}})")
                                  << "data.created_at";
        // The first "data" is the envelope's, the second the configuration inside it.
        QTest::newRow("config without data") << QByteArray(R"({"method":"update_config","data":{"terminal_id":"d","key":"k"}})")
                                             << "data.data";
        QTest::newRow("config without key") << QByteArray(R"({"method":"update_config","data":{"terminal_id":"d","data":{}}})")
                                            << "data.key";
    }
    void malformedEnvelopes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, path);
        try {
            // Each row is well-formed JSON, so the error has to come from decoding the envelope,
            // not from the parser.
            RabbitMessage::fromJson(Json::parse(json.toStdString()));
            QFAIL("decoded");
        } catch (const JsonDecodeError &e) {
            QCOMPARE(QString::fromStdString(e.path()), path);
        }
    }

    void updateConfigAndOtherMethods()
    {
        const RabbitMessage config = RabbitMessage::fromJson(Json::parse(
            R"({"method":"update_config","data":{"terminal_id":"display-1","key":"dalvi-app","data":{"settings_pin":"4321","session_timeout_minutes":30.7}}})"));
        QVERIFY(config.isConfigUpdate());
        QVERIFY(!config.isDvUpdateContext());
        QCOMPARE(config.terminalId(), QStringLiteral("display-1"));
        // For a configuration update the component key comes from "key", not "component_key".
        QCOMPARE(config.componentKey(), QStringLiteral("dalvi-app"));
        const auto &d = std::get<UpdateConfigData>(config.data).data;
        QCOMPARE(d.settingsPin, std::optional<QString>(QStringLiteral("4321")));
        // Cut like the task's expiration: 30.7 minutes become 30.
        QCOMPARE(d.sessionTimeoutMinutes, std::optional<long long>(30));

        // An unknown method is no error: its data stays as raw Json, and terminalId() gives ""
        // even though the data has a terminal_id.
        const RabbitMessage other = RabbitMessage::fromJson(Json::parse(R"({"method":"ping","data":{"terminal_id":"display-1"}})"));
        QVERIFY(std::holds_alternative<Json>(other.data));
        QCOMPARE(other.terminalId(), QString());
        QVERIFY(!other.isConfigUpdate());
        QVERIFY(!other.isDvUpdateContext());
    }

    void writtenBackWithTheSameKeys()
    {
        const RabbitMessage m = RabbitMessage::fromJson(task(fullTask()));
        const Json out = m.toJson();
        // Comparing the dumped text also fixes the order of the keys. The payload's part comes
        // from its own toJson(), so its keys are not spelled out here.
        QCOMPARE(QString::fromStdString(out.dump()),
                 QStringLiteral(R"({"method":"create_task","data":{"id":"task-1","terminal_id":"display-1","component_key":"dalvi-app",)"
                                R"("relative_expiration":59,"method":"dv_update_context","payload":)")
                     + QString::fromStdString(std::get<CreateTaskData>(m.data).payload.toJson().dump())
                     + QStringLiteral(R"(,"created_at":"2024-05-01T09:00:01.005Z"}})"));
        // Compared with the first output, not the input, because 59.9 has already become 59.
        QCOMPARE(RabbitMessage::fromJson(out).toJson(), out);
        Json noTime = fullTask();
        noTime.erase("created_at");
        // Without a creation time the key is left out, not written as null.
        QVERIFY(!RabbitMessage::fromJson(task(noTime)).toJson()["data"].contains("created_at"));
    }

    void logTimeTexts()
    {
        QCOMPARE(dateTimeText(QDateTime(QDate(2024, 5, 1), QTime(9, 0, 1, 5), Qt::UTC)), QStringLiteral("2024-05-01 09:00:01.005Z"));
        // A local time gets no suffix, a UTC time gets "Z".
        QCOMPARE(dateTimeText(QDateTime(QDate(2024, 5, 1), QTime(9, 0, 1, 5), Qt::LocalTime)), QStringLiteral("2024-05-01 09:00:01.005"));
        QCOMPARE(dateTimeText(std::optional<QDateTime>()), QStringLiteral("null"));
        // Microseconds are printed when they are not zero.
        QCOMPARE(dateTimeText(*parseIsoDateTime(QStringLiteral("2024-05-01T09:00:23.123456Z"))),
                 QStringLiteral("2024-05-01 09:00:23.123456Z"));
        // With 0 ms and 1 microsecond all six digits are needed, or the 1 would be lost.
        QCOMPARE(dateTimeText(*parseIsoDateTime(QStringLiteral("2024-05-01T09:00:23.000001"))),
                 QStringLiteral("2024-05-01 09:00:23.000001"));
        // .123000 has no microseconds left over, so three digits are printed.
        QCOMPARE(dateTimeText(*parseIsoDateTime(QStringLiteral("2024-05-01T09:00:23.123000Z"))),
                 QStringLiteral("2024-05-01 09:00:23.123Z"));
        // The ISO text differs from the log text by the "T" in place of the blank.
        QCOMPARE(isoDateTimeText(*parseIsoDateTime(QStringLiteral("2024-05-01T09:00:23.123456Z"))),
                 QStringLiteral("2024-05-01T09:00:23.123456Z"));
    }
};

// No GUI application is created, since these tests only need core types.
QTEST_GUILESS_MAIN(TestRabbitMessage)
#include "test_rabbit_message.moc"
