/*
 * Holds the target, the start and the currently shown number of a count, and signals views when
 * they change. A new value moves the old one into the start, while showAtOnce() makes all three
 * equal so that nothing is left to count.
 */
#include "ui/controls/animated_counter.h"

#include "support/tools/tools_mapper.h"

void AnimatedCounter::setValue(double value)
{
    if (!_hasValue) {
        showAtOnce(value);
        return;
    }
    if (value == _value)
        return;
    // Saved before the overwrite: going from 5 to 8 leaves a start of 5 and a value of 8.
    _from = _value;
    _value = value;
    // Without a view running the count the number stands at its value; a view
    // that counts takes it back to `from` when it hears of the change.
    setShown(value);
    emit valueChanged();
}

void AnimatedCounter::showAtOnce(double value)
{
    // Compared before the fields are overwritten. After 5 to 8, showing 8 at once still signals,
    // because the start moves from 5 to 8.
    const bool changed = !_hasValue || _from != value || _value != value;
    _hasValue = true;
    _from = _value = value;
    setShown(value);
    if (changed)
        emit valueChanged();
}

void AnimatedCounter::setShown(double shown)
{
    if (shown == _shown)
        return;
    _shown = shown;
    emit shownChanged();
}

void AnimatedCounter::setPrefix(const QString &prefix)
{
    if (prefix == _prefix)
        return;
    _prefix = prefix;
    emit formatChanged();
    // The number is unchanged, but the prefix is part of its text.
    emit shownChanged();
}

void AnimatedCounter::setSuffix(const QString &suffix)
{
    if (suffix == _suffix)
        return;
    _suffix = suffix;
    emit formatChanged();
    emit shownChanged();
}

void AnimatedCounter::setSeparator(const QString &separator)
{
    if (separator == _separator)
        return;
    _separator = separator;
    emit formatChanged();
    emit shownChanged();
}

void AnimatedCounter::setPrecision(int precision)
{
    if (precision == _precision)
        return;
    _precision = precision;
    emit formatChanged();
    emit shownChanged();
}

QString AnimatedCounter::text(double number) const
{
    return _prefix + ToolsMapper::animatedNumberText(number, _precision, _separator) + _suffix;
}
