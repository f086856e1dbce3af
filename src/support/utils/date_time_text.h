#pragma once
// Date-time texts of the log lines: the plain form (2024-05-01 12:30:00.250,
// Z appended for UTC) and the ISO 8601 form (2024-05-01T12:30:00.250).
// Microseconds are not kept by QDateTime, so the fraction is milliseconds.
#include <QDateTime>
#include <QString>
#include <optional>

QString dateTimeText(const QDateTime &value);
QString dateTimeText(const std::optional<QDateTime> &value); // "null" when none
QString isoDateTimeText(const QDateTime &value);
QString isoDateTimeText(const std::optional<QDateTime> &value); // "null" when none

// ISO 8601 with or without a zone designator; with one the value is UTC,
// without one it is local time. None when the text is not a date-time.
std::optional<QDateTime> parseIsoDateTime(const QString &text);
