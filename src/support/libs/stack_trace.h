#pragma once
// Call stacks for error reports. Capturing keeps only the return addresses
// (a few microseconds) and writes them as "#N @0x..." lines; the names, files
// and lines are looked up only when a trace is reported or logged.
#include <QString>
#include <functional>

class QThreadPool;

// The caller's stack as address lines; skip drops that many further frames.
QString capturedStackLines(int skip = 0);

// The trace with its address lines turned into "#N function (file:line)"
// (or "#N function" when the place is not known), newest first. Frames of the
// capture itself and of the error object's constructors are left out. When
// any address line is resolved, other lines are dropped (they name the same
// place); a trace without address lines is returned unchanged.
QString symbolizedStackTrace(const QString &trace);

// The caller's stack, symbolized.
QString currentStackTrace(int skip = 0);

// The one thread that symbolizes: the debug-information reader keeps its state
// per thread, and its first read of the program takes hundreds of milliseconds.
QThreadPool &symbolizingThread();

// Symbolizes the trace on that thread, never on the main loop, then hands the
// text to done on the main loop (at once, on the caller's thread, when there is
// no application object).
void symbolizeOffThread(const QString &trace, std::function<void(const QString &)> done);
