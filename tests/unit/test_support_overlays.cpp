/*
 * Checks the helpers that show something above the current screen: the progress overlay, the short
 * message bar and the navigator's route stack. Each test creates its own object with a delay of a
 * few milliseconds. Results that come later are polled or waited for as QCoro tasks, which keeps
 * the event loop running so that the timers can fire.
 */
#include <QtTest>
#include <qcoro/qcorotask.h>

#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_navigator.h"
#include "support/tools/tools_progress_indicator.h"

using namespace std::chrono_literals;

class TestSupportOverlays : public QObject {
    Q_OBJECT
private slots:
    void overlayStaysWhileAnyKeyIsPending()
    {
        ToolsProgressIndicator p(30ms);
        QSignalSpy changes(&p, &ToolsProgressIndicator::overlayShownChanged);
        const QString a = p.show();
        const QString b = p.show();
        QVERIFY(p.overlayShown());
        QCOMPARE(changes.size(), 1); // one overlay however many are pending
        // With b still pending, hiding a must leave the overlay and its change count alone.
        QCoro::waitFor(p.hide(a));
        QVERIFY(p.overlayShown());
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(p.hide(b));
        // The overlay stays for the 30 ms delay after the last hide. The limit of 25 leaves room
        // for timer rounding.
        QVERIFY(t.elapsed() >= 25);
        QVERIFY(!p.overlayShown());
        QCOMPARE(changes.size(), 2);
    }

    void showAndHideWithinTheDelayStillShows()
    {
        ToolsProgressIndicator p(30ms);
        QSignalSpy changes(&p, &ToolsProgressIndicator::overlayShownChanged);
        // The task is not awaited, so the next line sees the overlay during the delay. The two
        // changes counted below are one on and one off.
        auto hiding = p.hide(p.show());
        QVERIFY(p.overlayShown());
        QTRY_VERIFY(!p.overlayShown());
        QCOMPARE(changes.size(), 2);
        QCoro::waitFor(p.hide(QStringLiteral("unknown key")));
        QVERIFY(!p.overlayShown());
    }

    void cancelTakesTheOldestCancelableEntry()
    {
        ToolsProgressIndicator p(1ms);
        QStringList cancelled;
        // The first argument makes the entry not cancelable, so cancelAttempt must neither run its
        // callback nor remove it.
        p.show(false, [&] { cancelled << "locked"; });
        p.cancelAttempt();
        // Waits well beyond the 1 ms delay, so that a delayed removal would have shown by now.
        QTest::qWait(10);
        QCOMPARE(p.pending().size(), size_t(1)); // the back key does nothing at all
        QVERIFY(cancelled.isEmpty());

        ToolsProgressIndicator q(1ms);
        q.show(true, [&] { cancelled << "first"; });
        q.show(true, [&] { cancelled << "second"; });
        q.cancelAttempt();
        // The callback has run when cancelAttempt returns, but the entry goes later, hence the
        // polling below. The second entry keeps the overlay up.
        QCOMPARE(cancelled, QStringList{"first"});
        QTRY_COMPARE(q.pending().size(), size_t(1));
        QVERIFY(q.overlayShown());
    }

    void toast()
    {
        ToolsFlushbar bar(40ms);
        bar.showError("Ошибка");
        QVERIFY(bar.visible());
        QCOMPARE(bar.color(), QColor("#E74C3C"));
        QTRY_VERIFY(!bar.visible());
        // The colour is shared and set through a reference; the message shown next picks it up,
        // whereas errors have their own.
        AppSupport::messageColor() = QColor("#8FC056");
        bar.showMessage("Готово");
        QCOMPARE(bar.color(), QColor("#8FC056"));
        bar.close();
        QVERIFY(!bar.visible());
    }

    void navigator()
    {
        ToolsNavigator nav;
        nav.pop("ignored"); // on the first route: nothing
        // The first route counts towards the depth but is not listed in routeNames.
        QCOMPARE(nav.depth(), 1);
        auto first = nav.push("DialogConnect");
        auto second = nav.pushCupertino("ScreenDebug");
        QCOMPARE(nav.routeNames(), (QStringList{"DialogConnect", "ScreenDebug"}));
        nav.pop(42);
        // The popped value completes the task of the topmost push; the task is moved because it
        // cannot be copied.
        QCOMPARE(QCoro::waitFor(std::move(second)).toInt(), 42);
        nav.clearBackStack();
        QCOMPARE(nav.depth(), 1);
        // Clearing the stack also completes the waiting push, with an invalid QVariant instead of
        // a result.
        QVERIFY(!QCoro::waitFor(std::move(first)).isValid());
    }
};

QTEST_GUILESS_MAIN(TestSupportOverlays)
#include "test_support_overlays.moc"
