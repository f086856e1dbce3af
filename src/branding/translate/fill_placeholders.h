#pragma once
// Translated texts with values put in: the first "%s" of a
// translation takes the first value, the next "%s" the next, and the result
// is trimmed.
#include <QString>
#include <QStringList>

inline QString fillPlaceholders(QString text, const QStringList &values)
{
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text.trimmed();
}
