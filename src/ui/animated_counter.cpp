/*
 * Keeps the value a counter runs to and formats any number on the way there.
 */
#include "ui/animated_counter.h"

#include <QRegularExpression>
#include <cmath>

void AnimatedCounter::setValue(double value)
{
    if (_hasValue && value == _value)
        return;
    _from = _hasValue ? _value : value;
    _value = value;
    _hasValue = true;
    emit valueChanged();
}

QString AnimatedCounter::text(double number) const
{
    const int precision = std::max(0, _precision);
    QString digits = QString::number(std::abs(number), 'f', precision);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point);
    // Working from the right keeps the positions still to come valid: 1234567 gets separators at
    // 4, then at 1.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, _separator);
    // A number that rounds to zero shows no minus: -0.4 at precision 0 has the digits "0".
    const bool negative = number < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return _prefix + (negative ? QStringLiteral("-") : QString()) + whole + fraction + _suffix;
}
