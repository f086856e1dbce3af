// The real display ships its log records to the simulator's log store: pushed
// with the store's credential (which the simulator checks), labelled with the
// display and the open order, and free of every secret of the installation.
// The push interval is shortened for the test through the operations switch.
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "support/e2e_stack.h"

namespace {
using Json = nlohmann::ordered_json;

// Milliseconds allowed from launching the display until it reports its first applied context.
constexpr int kStartMs = 90000;

// The id and number set here are the values the label checks look for later. The ${terminal_id}
// text leaves this function as it stands.
Json orderContext(const std::string &orderId)
{
    // A braced list of pairs whose first element is a string becomes an object. Empty containers
    // need the explicit array() and object() calls, because bare braces would not say which one is
    // meant.
    return Json{{"terminalId", "${terminal_id}"},
                {"roundingRule", "Down"},
                {"currentIikoScreen", "OrderEditScreen"},
                {"orderOpened", true},
                {"order",
                 {{"orderItems", Json::array()},
                  {"id", orderId},
                  {"number", "42"},
                  {"loyalty", Json::object()},
                  {"discountAmount", 0},
                  {"status", "New"}}}};
}

struct StoredEntry {
    QString nanos, tenant, message;
    // A discarded value when the label text did not parse. Calling value() on it throws, so a
    // malformed entry cannot slip through the checks.
    Json labels;
};

// The simulator keeps one line per entry: time, tenant, labels as JSON, message.
QList<StoredEntry> storedEntries(const QString &outDir)
{
    QList<StoredEntry> out;
    QFile file(outDir + QStringLiteral("/log_store.txt"));
    // A file that cannot be opened counts as no entries, so polling may begin before anything has
    // been stored.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // For `17000 dalvi {"k":"v"} hello` the separators are a=5, b=11 and c=20: the tenant is
        // the 5 characters from 6, the labels run from 12 through the brace at 20, and the message
        // starts at 22.
        const qsizetype a = line.indexOf(QLatin1Char(' ')), b = line.indexOf(QLatin1Char(' '), a + 1);
        const qsizetype c = line.indexOf(QStringLiteral("} "), b + 1);
        // Also drops the empty piece that split() leaves after the final newline.
        if (a < 0 || b < 0 || c < 0)
            continue;
        StoredEntry e{line.left(a), line.mid(a + 1, b - a - 1), line.mid(c + 2), Json()};
        // The last argument turns parse exceptions off, so bad labels give a discarded value here.
        e.labels = Json::parse(line.mid(b + 1, c - b).toStdString(), nullptr, false);
        out << e;
    }
    return out;
}

// An absent counter reads as 0, but the counters object itself must be there: [] on a const Json
// does not check the key.
int counter(const Json &state, const char *name) { return state["counters"].value(name, 0); }
} // namespace

// Both tests share one stack and depend on their order: the first starts the display and waits for
// its records to be stored, the second stops that display and searches what has piled up.
class TestE2eLogShipping : public QObject {
    Q_OBJECT
    E2eStack _stack;

private slots:
    // A skip or failure here keeps the tests below from running.
    void initTestCase()
    {
        if (!BrokerNode::enabled())
            QSKIP("no broker: run through scripts/test (or export `scripts/broker env`)");
        // Set before the display is started, since a process takes its environment at launch.
        qputenv("DALVI_LOG_SEND_INTERVAL_MS", "1500");
        QString error;
        QVERIFY2(_stack.start(false, {QStringLiteral("--token-ttl"), QStringLiteral("3600")}, &error), qPrintable(error));
    }
    void cleanupTestCase() { qunsetenv("DALVI_LOG_SEND_INTERVAL_MS"); }

    void recordsReachTheStoreLabelledWithTheOrder()
    {
        // Published before the display starts, so the order is already waiting when it first
        // subscribes.
        const HttpAnswer published = _stack.posim().control(QStringLiteral("context"), orderContext("e2e-logs-1"));
        QVERIFY2(published.status == 200, published.body.constData());
        QString error;
        QVERIFY2(_stack.startDisplay(true, &error), qPrintable(error));
        const int applied = _stack.display().waitForLine(QStringLiteral("sendSubscribe[ручной] контекст применен"), kStartMs);
        QVERIFY2(applied >= 0, qPrintable(_stack.display().tail(60)));

        // The applied line as the store must hold it: without time and level.
        static const QRegularExpression printed(QStringLiteral(R"(^\S+ \S+ \[[A-Z]+\] (.*)$)"));
        // Cuts two space-free fields and the bracketed level: `day time [I] text` leaves `text`.
        const auto m = printed.match(_stack.display().lines().at(applied));
        QVERIFY(m.hasMatch());
        const QString message = m.captured(1);
        static const QRegularExpression ownId(QStringLiteral(R"(terminalIdЛокальный\[([^\]]+)\])"));
        // Takes the id from the display's own output, which gives the dalvi_id label an
        // independent value to be compared with.
        const auto id = ownId.match(_stack.display().lines().join(QLatin1Char('\n')));
        QVERIFY(id.hasMatch());

        // Rereads the whole file on each call and wants the message equal to the printed one, not
        // merely containing it.
        auto arrived = [&] {
            for (const StoredEntry &e : storedEntries(_stack.posim().outDir()))
                if (e.message == message)
                    return true;
            return false;
        };
        // Room for 20 push intervals of 1500 ms.
        QTRY_VERIFY_WITH_TIMEOUT(arrived(), 30000);
        const Json state = _stack.posim().state();
        QVERIFY(counter(state, "log_pushes") >= 1);
        QCOMPARE(counter(state, "log_refused"), 0); // the credential check passed every time

        // Records without the order label are accepted, so the loop only has to meet one that
        // carries it.
        bool labelledWithOrder = false;
        for (const StoredEntry &e : storedEntries(_stack.posim().outDir())) {
            QCOMPARE(e.tenant, QStringLiteral("dalvi"));
            // Nanoseconds with microsecond precision: 1700000000123456000 passes as 16 digits
            // followed by 000.
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{16,19}000$")).match(e.nanos).hasMatch(), qPrintable(e.nanos));
            QCOMPARE(QString::fromStdString(e.labels.value("dalvi_id", std::string())), id.captured(1));
            QVERIFY2(!e.message.contains(QStringLiteral("[I] ")) && !e.message.contains(QStringLiteral("  ERROR: ")), qPrintable(e.message));
            if (e.labels.value("context_orderId", std::string()) == "e2e-logs-1") {
                labelledWithOrder = true;
                QCOMPARE(e.labels.value("context_orderNum", std::string()), std::string("42"));
                QVERIFY(!e.labels.value("context_terminalID", std::string()).empty());
            }
        }
        QVERIFY(labelledWithOrder);
    }

    void noSecretInWhatTheStoreReceived()
    {
        // Stopped first, so the display is not adding to the file while it is searched.
        QVERIFY(_stack.stopDisplay());
        QFile file(_stack.posim().outDir() + QStringLiteral("/log_store.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString stored = QString::fromUtf8(file.readAll());
        // Without a minimum size, an empty store would pass the search for secrets.
        QVERIFY(stored.size() > 1000);
        const QString logged = _stack.everythingLogged();
        for (const QString &secret : _stack.secrets()) {
            // Reports only the length, which keeps the secret out of the test output.
            QVERIFY2(!stored.contains(secret), qPrintable(QStringLiteral("a secret of %1 characters was shipped").arg(secret.size())));
            QVERIFY2(!logged.contains(secret), qPrintable(QStringLiteral("a secret of %1 characters was logged").arg(secret.size())));
        }
        // A PIN standing as a value, not four digits anywhere (times and ports hold those).
        const QRegularExpression asValue(QStringLiteral(R"(("%1"|\[%1\]|[:=]\s*%1(?![0-9A-Za-z])|pin\W{0,4}%1(?![0-9A-Za-z])))").arg(_stack.settingsPin()),
                                         QRegularExpression::CaseInsensitiveOption);
        // For PIN 1234 the pattern finds "1234", [1234] and `: 1234`, but not `:12345`, because no
        // digit or letter may follow.
        const QRegularExpressionMatch found = asValue.match(stored);
        QVERIFY2(!found.hasMatch(), qPrintable(stored.mid(std::max<qsizetype>(0, found.capturedStart() - 120), 240)));
    }
};

QTEST_GUILESS_MAIN(TestE2eLogShipping)
#include "test_e2e_log_shipping.moc"
