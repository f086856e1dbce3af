#include <QtTest>

#include "app/services/error_reporter.h"

class TestSentryDsn : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << "https://abc123@errors.example.org/42" << true << "https://errors.example.org/api/42/envelope/" << "";
        QTest::newRow("secret and port") << "http://pub:sec@127.0.0.1:9000/7" << true << "http://127.0.0.1:9000/api/7/envelope/" << "sec";
        QTest::newRow("path prefix") << "https://k@host.example/reports/sub/99" << true << "https://host.example/reports/sub/api/99/envelope/" << "";
        QTest::newRow("trailing slash") << "https://k@host.example/99/" << true << "https://host.example/api/99/envelope/" << "";
        QTest::newRow("no key") << "https://host.example/99" << false << "" << "";
        QTest::newRow("no project") << "https://k@host.example" << false << "" << "";
        QTest::newRow("other scheme") << "ftp://k@host.example/1" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
    }
    void parse()
    {
        QFETCH(QString, dsn);
        QFETCH(bool, valid);
        QFETCH(QString, envelope);
        QFETCH(QString, secret);
        const auto parsed = SentryDsn::parse(dsn);
        QCOMPARE(parsed.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(parsed->envelopeUrl().toString(), envelope);
        QCOMPARE(parsed->secretKey, secret);
        const QString auth = parsed->authHeader(QStringLiteral("client/1"));
        QVERIFY(auth.startsWith(QStringLiteral("Sentry sentry_version=7, sentry_client=client/1, sentry_key=") + parsed->publicKey));
        QCOMPARE(auth.contains("sentry_secret="), !secret.isEmpty());
    }

    void eventIds()
    {
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString id = ErrorReporter::newEventId();
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 50);
    }

    void framesOldestFirst()
    {
        const Json frames = ErrorReporter::framesFromStackTrace(
            QStringLiteral("#0 ServiceTerminals.sendConnect (/src/app/services/service_terminals.cpp:88)\n#1 App.start (/src/app/app.cpp:12)\nnative frame"));
        QCOMPARE(frames.size(), size_t(3));
        QCOMPARE(frames[0]["function"].get<std::string>(), std::string("native frame"));
        QCOMPARE(frames[1]["function"].get<std::string>(), std::string("App.start"));
        QCOMPARE(frames[2]["filename"].get<std::string>(), std::string("/src/app/services/service_terminals.cpp"));
        QCOMPARE(frames[2]["lineno"].get<int>(), 88);
        QVERIFY(ErrorReporter::framesFromStackTrace(QString()).empty());
    }
};

QTEST_GUILESS_MAIN(TestSentryDsn)
#include "test_sentry_dsn.moc"
