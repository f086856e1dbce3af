/*
 * Formats date-times for log lines and parses ISO 8601 text back. The text functions choose a
 * separator and a microsecond part and share formatted(); the optional overloads print "null" for
 * an empty value. parseIsoDateTime() splits the text with a regular expression, checks the ranges,
 * and shifts a time with a zone to UTC.
 */
#include "support/utils/date_time_text.h"

#include <QRegularExpression>
#include <cstdio>
#include <QTimeZone>

namespace {
// Written digit by digit: these texts go into several log lines of every
// message, and QDateTime::toString reads its format text on every call.
QString formatted(const QDateTime &value, char separator, int microsecond)
{
    const QDate d = value.date();
    const QTime t = value.time();
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), separator,
                          t.hour(), t.minute(), t.second(), t.msec());
    // Appended directly after the milliseconds: 250 ms and 7 µs give ".250007", while zero
    // microseconds leave ".250".
    if (microsecond != 0)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), "%03d", microsecond);
    QString text = QString::fromLatin1(buf, n);
    // Only Qt::UTC gets the Z. The fields are printed in the value's own time zone, without
    // conversion.
    return value.timeSpec() == Qt::UTC ? text + QLatin1Char('Z') : text;
}
} // namespace

QString dateTimeText(const QDateTime &value)
{
    return formatted(value, ' ', 0);
}

QString dateTimeText(const std::optional<QDateTime> &value)
{
    return value ? dateTimeText(*value) : QStringLiteral("null");
}

QString dateTimeText(const PreciseDateTime &value)
{
    return formatted(value.dateTime(), ' ', value.microsecond());
}

QString dateTimeText(const std::optional<PreciseDateTime> &value)
{
    return value ? dateTimeText(*value) : QStringLiteral("null");
}

QString isoDateTimeText(const PreciseDateTime &value)
{
    return formatted(value.dateTime(), 'T', value.microsecond());
}

char *toString(const PreciseDateTime &value)
{
    // The caller owns the copy and must free it with delete[]; Qt Test does so for its toString()
    // overloads.
    return qstrdup(dateTimeText(value).toUtf8().constData());
}

QString isoDateTimeText(const QDateTime &value)
{
    return formatted(value, 'T', 0);
}

QString isoDateTimeText(const std::optional<QDateTime> &value)
{
    return value ? isoDateTimeText(*value) : QStringLiteral("null");
}

std::optional<PreciseDateTime> parseIsoDateTime(const QString &text)
{
    // date, optional time (blank or T) with an optional fraction of any length, optional zone
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s?(Z|[+-]\d\d(?::?\d\d)?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Without hyphens the year group gives digits back until month and day fit: 20240501 splits
    // into 2024, 05 and 01.
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the digits; QDate rejects days such as 30 February.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Groups that did not match are empty and convert to 0, so a date alone means midnight.
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    QString fraction = m.captured(7);
    int ms = 0, us = 0;
    if (!fraction.isEmpty()) {
        // Padded or cut to six digits: "5" becomes 500 ms, and "1234567" becomes 123 ms and 456
        // µs.
        const QString digits = (fraction + QStringLiteral("000000")).left(6);
        ms = digits.left(3).toInt();
        us = digits.mid(3).toInt();
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, ms);
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return PreciseDateTime(QDateTime(date, time, Qt::LocalTime), us);
    QDateTime utc(date, time, Qt::UTC);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        // "+05:30" gives the digits 0530 and 19800 seconds. With "+03" the minutes part is empty
        // and counts as 0.
        const int offset = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
        // The sign is reversed because local time is UTC plus the offset: 12:00+05:30 becomes
        // 06:30 UTC.
        utc = utc.addSecs(-sign * offset);
    }
    return PreciseDateTime(utc, us);
}
