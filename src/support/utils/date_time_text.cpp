#include "support/utils/date_time_text.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {
QString withZone(const QDateTime &value, const QString &text)
{
    return value.timeSpec() == Qt::UTC ? text + QLatin1Char('Z') : text;
}
} // namespace

QString dateTimeText(const QDateTime &value)
{
    return withZone(value, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

QString dateTimeText(const std::optional<QDateTime> &value)
{
    return value ? dateTimeText(*value) : QStringLiteral("null");
}

QString isoDateTimeText(const QDateTime &value)
{
    return withZone(value, value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

QString isoDateTimeText(const std::optional<QDateTime> &value)
{
    return value ? isoDateTimeText(*value) : QStringLiteral("null");
}

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    // date, optional time (blank or T) with an optional fraction of any length, optional zone
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s?(Z|[+-]\d\d(?::?\d\d)?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    QString fraction = m.captured(7);
    int ms = 0;
    if (!fraction.isEmpty())
        ms = (fraction + QStringLiteral("000")).left(3).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, ms);
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, Qt::UTC);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        const int offset = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
        utc = utc.addSecs(-sign * offset);
    }
    return utc;
}
