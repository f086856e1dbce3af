/*
 * Wraps event delivery in a try block, so an exception thrown by a handler ends in the error log
 * instead of unwinding into Qt's event loop.
 */
#include "ui/display_application.h"

#include <exception>

#include "support/async/run_detached.h"

DisplayApplication::DisplayApplication(int &argc, char **argv) : QGuiApplication(argc, argv) {}

bool DisplayApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        logUnhandledError(QString::fromUtf8(e.what()),
                          QStringLiteral("event %1 to %2").arg(int(event->type())).arg(QString::fromLatin1(receiver->metaObject()->className())));
    } catch (...) {
        logUnhandledError(QStringLiteral("unknown error"), QStringLiteral("event %1").arg(int(event->type())));
    }
    // After a failure the event is reported as not handled.
    return false;
}
