// The broker restarts while orders are being updated: the display must get
// its connection back by itself and fetch what it missed through a subscribe.
// The node is private to this test, so stopping it disturbs nobody else.
#include <QTest>

#include "support/e2e_stack.h"

namespace {
using Json = nlohmann::ordered_json;

Json context(const std::string &orderId, const std::string &screen)
{
    return Json{{"terminalId", "${terminal_id}"},
                {"currentIikoScreen", screen},
                {"orderOpened", true},
                {"order", {{"id", orderId}, {"number", "12"}, {"orderItems", Json::array()}, {"status", "New"}}}};
}
} // namespace

class TestE2eBrokerRestart : public QObject {
    Q_OBJECT

private slots:
    void displayRecoversAndResynchronises()
    {
        if (!BrokerNode::enabled())
            QSKIP("no broker: run through scripts/test (or export `scripts/broker env`)");
        E2eStack stack;
        QString error;
        QVERIFY2(stack.start(true, {}, &error), qPrintable(error));
        QVERIFY2(stack.startDisplay(true, &error), qPrintable(error));
        DisplayProcess &display = stack.display();
        QVERIFY(display.waitForLine(QStringLiteral("sendSubscribe[ручной] контекст применен"), 90000) >= 0);
        QVERIFY(display.waitForLine(QStringLiteral("onConsumer Channel"), 90000) >= 0);

        int mark = display.lineCount();
        QCOMPARE(stack.posim().control(QStringLiteral("context"), context("before-restart", "OrderEditScreen")).status, 200);
        QVERIFY(display.waitForLine(QStringLiteral("orderId[before-restart]"), 20000, mark) >= 0);

        mark = display.lineCount();
        QVERIFY2(stack.broker().stop(&error), qPrintable(error));
        QVERIFY(display.waitForLine(QStringLiteral("Отключено от AMQP сервера"), 30000, mark) >= 0);
        // Published while the broker is away: lost to the display, but it is the
        // POS side's current context, which the resubscribe must bring.
        QCOMPARE(stack.posim().control(QStringLiteral("context"), context("while-down", "OrderPayScreen")).status, 200);
        QVERIFY2(stack.broker().restart(&error), qPrintable(error));

        const int resync = display.waitForLine(QStringLiteral("sendSubscribe[rabbit_reconnect] контекст применен"), 180000, mark);
        if (resync < 0)
            qWarning().noquote() << display.tail(80);
        QVERIFY(resync >= 0);
        QVERIFY2(display.lines().at(resync).contains(QStringLiteral("currentIikoScreen[OrderPayScreen]")), qPrintable(display.lines().at(resync)));

        // And it listens again.
        mark = display.lineCount();
        QCOMPARE(stack.posim().control(QStringLiteral("context"), context("after-restart", "OrderEditScreen")).status, 200);
        QVERIFY(display.waitForLine(QStringLiteral("orderId[after-restart]"), 30000, mark) >= 0);
        QVERIFY2(stack.stopDisplay(), qPrintable(display.tail(40)));
    }
};

QTEST_GUILESS_MAIN(TestE2eBrokerRestart)
#include "test_e2e_broker_restart.moc"
