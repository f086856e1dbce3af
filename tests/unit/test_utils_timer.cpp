// The periodic timer that hands itself to its callback.
#include <QElapsedTimer>
#include <QtTest>

#include "support/utils/utils_timer.h"

using namespace std::chrono_literals;

// Ticks arrive through the event loop, so the tests wait with QTRY macros or qWait, which keep it
// running; a plain sleep would hold the ticks back.
class TestUtilsTimer : public QObject {
    Q_OBJECT
private slots:
    void startsOnCreationAndHandsItselfToItsCallback()
    {
        QList<UtilsTimer *> seen;
        UtilsTimer timer(20ms, [&](UtilsTimer &self) { seen << &self; });
        QVERIFY(timer.isActive());
        QCOMPARE(timer.period(), 20ms);
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 3, 5000); // periodic, not one-shot
        // Comparing addresses shows that the callback receives the timer itself and not a copy.
        for (UtilsTimer *t : seen)
            QCOMPARE(t, &timer);
    }

    void callbackCanCancelThroughTheHandedTimer()
    {
        int ticks = 0;
        UtilsTimer timer(10ms, [&](UtilsTimer &self) {
            ++ticks;
            self.cancel();
        });
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 5000);
        QVERIFY(!timer.isActive());
        // Six periods pass here, enough for a further tick to show up if cancel had not worked.
        QTest::qWait(60);
        QCOMPARE(ticks, 1);
    }

    void cancelStopsAndStartRuns()
    {
        int ticks = 0;
        UtilsTimer timer(10ms, [&](UtilsTimer &) { ++ticks; });
        // No events are processed between creation and cancel, so the count must stay 0.
        timer.cancel();
        QVERIFY(!timer.isActive());
        QTest::qWait(60);
        QCOMPARE(ticks, 0);
        timer.start();
        QVERIFY(timer.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1, 5000);
    }

    void startRestartsTheFullPeriod()
    {
        QElapsedTimer clock;
        clock.start();
        // Stays -1 until the first tick, and later ticks do not overwrite it.
        qint64 firstTickAt = -1;
        UtilsTimer timer(1000ms, [&](UtilsTimer &) {
            if (firstTickAt < 0)
                firstTickAt = clock.elapsed();
        });
        // With 200 ms used up, a timer that ignored the restart would fire about 800 ms after it.
        // The limit of 900 ms separates that from a full 1000 ms period and leaves room for
        // inaccuracy.
        QTest::qWait(200);
        const qint64 restartedAt = clock.elapsed();
        if (firstTickAt >= 0 || restartedAt > 800)
            QSKIP("the machine was too busy to restart the timer before its first tick");
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(firstTickAt >= 0, 5000);
        // A restart counts the period from the restart, not from the creation.
        QVERIFY2(firstTickAt - restartedAt >= 900, qPrintable(QStringLiteral("%1 ms after the restart").arg(firstTickAt - restartedAt)));
    }
};

QTEST_GUILESS_MAIN(TestUtilsTimer)
#include "test_utils_timer.moc"
