#pragma once
// Starts a task without waiting for it. Whatever escapes it is logged as an
// unhandled error with its origin; the program keeps running.
#include <QString>
#include <qcoro/qcorotask.h>
#include <source_location>

void runDetached(QCoro::Task<> task, const QString &origin = QString(),
                 const std::source_location &where = std::source_location::current());

// The one text every escaped error is logged with.
void logUnhandledError(const QString &error, const QString &origin);
