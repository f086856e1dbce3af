#pragma once
// Date-time texts of the log lines: the plain form (2024-05-01 12:30:00.250,
// Z appended for UTC) and the ISO 8601 form (2024-05-01T12:30:00.250).
// The fraction is milliseconds, with the microseconds added when they are not zero.
#include <QDateTime>
#include <QString>
#include <compare>
#include <optional>

// A date-time to the microsecond. QDateTime keeps milliseconds only, and the
// creation times of the broker messages are compared to the microsecond.
class PreciseDateTime {
public:
    PreciseDateTime() = default;
    // microsecond: the part below the millisecond, 0 to 999.
    PreciseDateTime(const QDateTime &value, int microsecond = 0) // NOLINT: a QDateTime is a precise time
        : _value(value), _microsecond(microsecond)
    {
    }

    const QDateTime &dateTime() const { return _value; }
    int microsecond() const { return _microsecond; }
    Qt::TimeSpec timeSpec() const { return _value.timeSpec(); }
    qint64 toMicrosecondsSinceEpoch() const { return _value.toMSecsSinceEpoch() * 1000 + _microsecond; }
    // Whole microseconds from this time to other (negative when other is earlier).
    qint64 microsecondsTo(const PreciseDateTime &other) const
    {
        return other.toMicrosecondsSinceEpoch() - toMicrosecondsSinceEpoch();
    }

    friend bool operator==(const PreciseDateTime &a, const PreciseDateTime &b)
    {
        return a._value == b._value && a._microsecond == b._microsecond;
    }
    friend std::strong_ordering operator<=>(const PreciseDateTime &a, const PreciseDateTime &b)
    {
        return a.toMicrosecondsSinceEpoch() <=> b.toMicrosecondsSinceEpoch();
    }

private:
    QDateTime _value;
    int _microsecond = 0;
};

QString dateTimeText(const QDateTime &value);
QString dateTimeText(const PreciseDateTime &value);
QString dateTimeText(const std::optional<QDateTime> &value); // "null" when none
QString dateTimeText(const std::optional<PreciseDateTime> &value); // "null" when none
QString isoDateTimeText(const QDateTime &value);
QString isoDateTimeText(const PreciseDateTime &value);
QString isoDateTimeText(const std::optional<QDateTime> &value); // "null" when none

// ISO 8601 with or without a zone designator; with one the value is UTC,
// without one it is local time. Digits below the microsecond are dropped.
// None when the text is not a date-time.
std::optional<PreciseDateTime> parseIsoDateTime(const QString &text);

// For test failure messages.
char *toString(const PreciseDateTime &value);
