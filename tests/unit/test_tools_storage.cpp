/*
 * Checks a key-value store kept in an INI file: round trips, reopening, queued writes, sealed
 * secrets and damaged files. Tests use either the store registered as a service or one built by
 * hand on the environment's folder, which needs init to finish before its first use. Persistence
 * is proved by opening a second store on the same folder, and logging by searching the text the
 * environment captured.
 */
#include <QtTest>

#include "support/test_env.h"
#include "support/tools/tools_storage.h"

class TestToolsStorage : public QObject {
    Q_OBJECT

    static QByteArray fileBytes(const QString &path)
    {
        // Writes out changes that Qt still holds in this process for the path, so the raw read
        // below sees the current content.
        QSettings(path, QSettings::IniFormat).sync();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void roundTrips()
    {
        TestEnv env;
        auto &s = service<ToolsStorage>();
        // The nullable getter tells a missing key from an empty text, whereas getString and
        // getBool fall back to an empty string and false.
        QCOMPARE(s.getStringNullable("A.never"), std::optional<QString>());
        QCOMPARE(s.getString("A.never"), QString());
        QCOMPARE(s.getBool("A.never"), false);
        s.putString("A.text", "значение");
        s.putBool("A.flag", true);
        QCOMPARE(s.getString("A.text"), QStringLiteral("значение"));
        QCOMPARE(s.getBool("A.flag"), true);
        s.remove("A.text");
        QCOMPARE(s.getStringNullable("A.text"), std::optional<QString>());
        // A missing key is logged as null, and ordinary values appear in the log in full.
        QVERIFY(env.logContains("ToolsStorage getString[A.never][null]"));
        QVERIFY(env.logContains("ToolsStorage putString[A.text][значение]"));
        QVERIFY(env.logContains("ToolsStorage putString[A.flag][true]"));
        QVERIFY(env.logContains("ToolsStorage remove[A.text]"));
    }

    void valuesSurviveAReopen()
    {
        TestEnv env;
        service<ToolsStorage>().putString("A.text", "kept");
        service<ToolsStorage>().putString("ServiceTerminals.keyStorage", "{\"pin\":\"4321\"}");
        // A second store on the same folder has to find both values although no flush is called
        // here. The JSON text checks that quotes and braces come back unchanged.
        ToolsStorage reopened(env.folder());
        QCoro::waitFor(reopened.init());
        QCOMPARE(reopened.getString("A.text"), QStringLiteral("kept"));
        QCOMPARE(reopened.getString("ServiceTerminals.keyStorage"), QStringLiteral("{\"pin\":\"4321\"}"));
    }

    // Writes land on their own thread: a burst, then closing the store, loses none and keeps their order.
    void aBurstOfWritesIsKeptInOrderWhenTheStoreCloses()
    {
        TestEnv env(false);
        {
            // The inner block matters: leaving it destroys the store, and that must finish the
            // pending writes before the file is opened again.
            ToolsStorage s(env.folder());
            QCoro::waitFor(s.init());
            for (int i = 0; i < 200; ++i) {
                s.putString(QStringLiteral("A.item%1").arg(i), QString::number(i));
                // The same key is overwritten on each pass, so any write landing out of order
                // could leave a value other than 199.
                s.putString("A.last", QString::number(i));
                QCOMPARE(s.getString("A.last"), QString::number(i)); // read back at once, before the file has it
            }
            // Removal has to stay behind the earlier write of the same key; if the two swapped
            // places, the entry would be back after reopening.
            s.remove("A.item7");
            s.putBool("A.flag", true);
        }
        ToolsStorage reopened(env.folder());
        QCoro::waitFor(reopened.init());
        QCOMPARE(reopened.getString("A.last"), QStringLiteral("199"));
        QCOMPARE(reopened.getString("A.item150"), QStringLiteral("150"));
        QCOMPARE(reopened.getStringNullable("A.item7"), std::optional<QString>());
        QCOMPARE(reopened.getBool("A.flag"), true);
    }

    void secretsAreSealedAndMasked_data()
    {
        QTest::addColumn<QString>("key");
        // Rows come from the store's own list, so a key added there is tested without a change
        // here.
        for (const QString &k : ToolsStorage::secretKeys())
            QTest::newRow(k.toUtf8()) << k;
    }
    void secretsAreSealedAndMasked()
    {
        QFETCH(QString, key);
        TestEnv env;
        auto &s = service<ToolsStorage>();
        const QString secret = QStringLiteral("very-secret-token-0123456789");
        s.putString(key, secret);
        QCOMPARE(s.getString(key), secret);
        // The writes are queued, so they must reach the file before its bytes are inspected.
        s.flush();
        // Key names stay readable in the file; it is the value that must not appear there.
        QVERIFY(fileBytes(s.filePath()).contains(key.toUtf8()));
        QVERIFY(!fileBytes(s.filePath()).contains(secret.toUtf8()));
        QVERIFY(!env.logText().contains(secret));
        QVERIFY(env.logContains(QStringLiteral("putString[%1][%2]").arg(key, ToolsStorage::mask)));
        // Relies on the getString call above, which produced the masked line.
        QVERIFY(env.logContains(QStringLiteral("getString[%1][%2]").arg(key, ToolsStorage::mask)));
    }

    void tamperedSecretReadsAsAbsent()
    {
        TestEnv env;
        auto &s = service<ToolsStorage>();
        s.putString("ServiceAuth.keyStorageAuthData", "token-value");
        s.putString("A.other", "unrelated");
        const QString path = s.filePath();
        s.flush(); // the test edits the file itself
        {
            // The block ends the raw settings object, whose destructor writes the altered value to
            // disk before the store reopens.
            QSettings raw(path, QSettings::IniFormat);
            QString sealed = raw.value("ServiceAuth.keyStorageAuthData").toString();
            // Swaps one character near the end for a different one: A becomes B, anything else
            // becomes A. The length stays the same.
            sealed[sealed.size() - 3] = sealed[sealed.size() - 3] == 'A' ? 'B' : 'A';
            raw.setValue("ServiceAuth.keyStorageAuthData", sealed);
        }
        ToolsStorage reopened(env.folder());
        QCoro::waitFor(reopened.init());
        // Clears earlier lines, so the message about failed decryption must come from the read
        // that follows and not from init.
        env.clearLog();
        QCOMPARE(reopened.getStringNullable("ServiceAuth.keyStorageAuthData"), std::optional<QString>());
        QCOMPARE(reopened.getString("A.other"), QStringLiteral("unrelated"));
        QVERIFY(env.logContains("не расшифровано"));
        QVERIFY(!env.logText().contains("token-value"));
    }

    void handEditedFileKeepsReadableEntries()
    {
        TestEnv env(false);
        QFile f(env.folder() + "/storage.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Control bytes, a line without an equals sign, an empty key and a broken section header
        // follow a good entry. That entry must be readable and also survive the next write to the
        // file.
        f.write("[General]\nA.first=one\n\x01\x02 garbage line without equals\n=\n[[[broken\nA.second=two\n");
        f.close();
        ToolsStorage s(env.folder());
        QCoro::waitFor(s.init());
        QCOMPARE(s.getString("A.first"), QStringLiteral("one"));
        s.putString("A.third", "three");
        ToolsStorage again(env.folder());
        QCoro::waitFor(again.init());
        QCOMPARE(again.getString("A.first"), QStringLiteral("one"));
        QCOMPARE(again.getString("A.third"), QStringLiteral("three"));
    }

    void useBeforeInitIsAProgrammingError()
    {
        // The store is built but init is not called, so the first read has to throw.
        ToolsStorage s(QDir::tempPath());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, s.getString("A.x"));
    }
};

QTEST_GUILESS_MAIN(TestToolsStorage)
#include "test_tools_storage.moc"
