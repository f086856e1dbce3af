#pragma once
// Waiting for the screen to come to rest instead of for a fixed time: layouts,
// measuring rounds, scrolls and fades are over once the window draws the same
// frame for a while. A busy machine only makes the wait longer, never too short.
#include <QElapsedTimer>
#include <QImage>
#include <QQuickWindow>
#include <QtTest>

// True once two frames `stillMs` apart are the same (after at least one turn of the
// event loop); false if the screen still changes after `timeoutMs` (a spinner, a
// blinking cursor), which callers that only need a rest may ignore.
inline bool waitForStillFrames(QQuickWindow *window, int stillMs = 120, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(20);
    QImage last = window->grabWindow();
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(stillMs);
        QImage frame = window->grabWindow();
        if (frame == last)
            return true;
        last = std::move(frame);
    }
    return false;
}
