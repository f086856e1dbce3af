/*
 * Checks how a connect answer is decoded from JSON, written back as JSON and stripped of its
 * secrets. The decoding, rejection and masking tests share one complete answer that is built anew
 * on each call, so one test can damage its copy without affecting another. Decoding either gives
 * typed values or throws a JsonDecodeError whose path names the field at fault. Encoding is
 * compared as text, so the order of the keys counts as well as their values.
 */
#include <QtTest>

#include "app/models/connect/connect_response.h"
#include "app/services/consumer_starter.h"
#include "app/services/subscribe_health_marks.h"
#include "support/libs/json_decode.h"
#include "support/utils/json_secrets.h"

namespace {
// The fractions in 7.9 and 30.7 show how whole numbers are read: they are cut to 7 and 30, where
// rounding would give 8 and 31.
Json connectAnswer()
{
    return Json::parse(R"({"id":"reg-1","number":7.9,
        "rabbit_mq_config":{"user":"u","password":"broker-secret","vhost":"/v","host":"127.0.0.1","port":"5672"},
        "config":{"data":{"session_timeout_minutes":30.7,"settings_pin":"4321"}},
        "attributes":[{"key":"Device.os","value":"windows"}],"tasks":[]})");
}
} // namespace

class TestConnectModels : public QObject {
    Q_OBJECT
private slots:
    void decodesAndWritesBackInOrder()
    {
        const ConnectResponse r = ConnectResponse::fromJson(connectAnswer());
        QCOMPARE(r.number, 7LL);
        QCOMPARE(r.rabbitMqConfig.port, QStringLiteral("5672"));
        // Both data and the settings inside it are optional, hence the two dereferences; the
        // shared answer fills them in.
        QCOMPARE(*r.config.data->sessionTimeoutMinutes, 30LL);
        QCOMPARE(*r.config.data->settingsPin, QStringLiteral("4321"));
        QCOMPARE(QString::fromStdString(r.toJson().dump()),
                 QStringLiteral(R"({"id":"reg-1","number":7,"rabbit_mq_config":{"user":"u","password":"broker-secret",)"
                                R"("vhost":"/v","host":"127.0.0.1","port":"5672"},"config":{"data":{"session_timeout_minutes":30,)"
                                R"("settings_pin":"4321"}},"attributes":[{"key":"Device.os","value":"windows"}],"tasks":[]})"));
        // The round trip starts from r, not from the raw answer, because the cut fractions make
        // the written text differ from the input.
        QVERIFY(ConnectResponse::fromJson(r.toJson()) == r);
    }

    void optionalSettings_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("written");
        QTest::newRow("no data") << R"({})" << false << R"({})";
        // A null data object counts as absent and is left out when written, while an empty object
        // stays present and comes back as {}.
        QTest::newRow("null data") << R"({"data":null})" << false << R"({})";
        QTest::newRow("empty data") << R"({"data":{}})" << true << R"({"data":{}})";
        QTest::newRow("pin only") << R"({"data":{"settings_pin":"1"}})" << true << R"({"data":{"settings_pin":"1"}})";
    }
    void optionalSettings()
    {
        QFETCH(QString, config);
        QFETCH(bool, hasData);
        QFETCH(QString, written);
        const TerminalConfig c = TerminalConfig::fromJson(Json::parse(config.toStdString()));
        QCOMPARE(c.data.has_value(), hasData);
        QCOMPARE(QString::fromStdString(c.toJson().dump()), written);
    }

    void rejectsBrokenAnswers_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        // An empty value column means that the field is removed; any other text is parsed as JSON
        // and replaces it.
        QTest::newRow("missing id") << "/id" << "" << "id";
        QTest::newRow("port as number") << "/rabbit_mq_config/port" << "5672" << "rabbit_mq_config.port";
        QTest::newRow("missing password") << "/rabbit_mq_config/password" << "" << "rabbit_mq_config.password";
        QTest::newRow("attributes not a list") << "/attributes" << "{}" << "attributes";
        QTest::newRow("pin as number") << "/config/data/settings_pin" << "1234" << "config.data.settings_pin";
        QTest::newRow("missing config") << "/config" << "" << "config";
    }
    void rejectsBrokenAnswers()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, path);
        Json j = connectAnswer();
        const Json::json_pointer ptr(pointer.toStdString());
        // Erasing goes through the parent: /rabbit_mq_config/password splits into the object
        // /rabbit_mq_config and the key password, and /id has the whole document as its parent.
        if (value.isEmpty())
            j[ptr.parent_pointer()].erase(ptr.back());
        else
            j[ptr] = Json::parse(value.toStdString());
        try {
            ConnectResponse::fromJson(j);
            // Reached only when the damaged answer was decoded without an exception.
            QFAIL("decoded");
        } catch (const JsonDecodeError &e) {
            // The path is dotted and starts at the top of the answer, so an error in a nested
            // object must carry the names of the objects around it.
            QCOMPARE(QString::fromStdString(e.path()), path);
        }
    }

    void secretsLeftOutOrMasked()
    {
        const Json j = connectAnswer();
        const QString without = QString::fromStdString(jsonsecrets::withoutKeys(j, {"password", "settings_pin"}).dump());
        QVERIFY(!without.contains("broker-secret"));
        QVERIFY(!without.contains("4321"));
        QVERIFY(without.contains(R"("user":"u")"));
        // Masking is called without a key list and keeps the keys, replacing just their values,
        // whereas withoutKeys drops the keys it is given.
        const QString masked = QString::fromStdString(jsonsecrets::masked(j).dump());
        QVERIFY(masked.contains(R"("password":"*****")"));
        QVERIFY(masked.contains(R"("settings_pin":"*****")"));
    }
};

QTEST_GUILESS_MAIN(TestConnectModels)
#include "test_connect_models.moc"
