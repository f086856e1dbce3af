/*
 * Keeps the entered characters apart from the mask's literals and rebuilds the shown text from
 * them after an edit. formatEditUpdate() compares the old and new text to find the changed
 * stretch, maps its ends to entered characters, splices in the insertion and lets fit() refill the
 * slots. The masked text and the caret are then derived from that result, so _unmasked must be
 * updated before either is computed.
 */
#include "support/libs/mask_text_input_formatter.h"

MaskTextInputFormatter::MaskTextInputFormatter(QString mask, QHash<QChar, QRegularExpression> filter)
    : _mask(std::move(mask)), _filter(std::move(filter))
{
}

MaskTextInputFormatter MaskTextInputFormatter::digits(int count)
{
    return MaskTextInputFormatter(QString(count, QLatin1Char('#')),
                                  {{QLatin1Char('#'), QRegularExpression(QStringLiteral("^\\d$"))}});
}

void MaskTextInputFormatter::clear()
{
    // The remembered last edit goes too, or the next edit could be taken for a repeat of it.
    _unmasked.clear();
    _lastResult.reset();
    _lastNew.reset();
}

int MaskTextInputFormatter::unmaskedIndex(int maskedIndex) const
{
    int count = 0;
    for (int i = 0; i < std::min<int>(maskedIndex, _mask.size()); ++i)
        if (isSlot(i))
            ++count;
    // The cap keeps the result usable as an index into _unmasked. With mask "## ##" and "123"
    // entered, position 3 of "12 3" gives 2.
    return std::min<int>(count, _unmasked.size());
}

int MaskTextInputFormatter::maskedIndex(int unmaskedCount) const
{
    if (unmaskedCount <= 0)
        return 0;
    int seen = 0;
    // The caret lands right after the slot, before any literal that follows: with "## ##", count 2
    // gives 2 and count 3 gives 4.
    for (int i = 0; i < _mask.size(); ++i)
        if (isSlot(i) && ++seen == unmaskedCount)
            return i + 1;
    return int(getMaskedText().size());
}

QString MaskTextInputFormatter::fit(const QString &entered, int insertedFrom, int insertedCount, int *lastFromEdit) const
{
    QString result;
    int source = 0;
    *lastFromEdit = 0;
    // A character beyond the last slot is dropped as well: with two digit slots, "a123" becomes
    // "12".
    for (int i = 0; i < _mask.size() && source < entered.size(); ++i) {
        if (!isSlot(i))
            continue;
        const QRegularExpression &pattern = _filter.value(_mask.at(i));
        // Characters that do not match their slot are dropped.
        while (source < entered.size() && !pattern.match(QString(entered.at(source))).hasMatch())
            ++source;
        if (source >= entered.size())
            break;
        if (source >= insertedFrom && source < insertedFrom + insertedCount)
            *lastFromEdit = int(result.size()) + 1; // entered characters up to this one
        result += entered.at(source++);
    }
    return result;
}

QString MaskTextInputFormatter::getMaskedText() const
{
    QString result;
    int source = 0;
    for (int i = 0; i < _mask.size(); ++i) {
        if (isSlot(i)) {
            if (source >= _unmasked.size())
                break;
            result += _unmasked.at(source++);
        } else {
            // A literal stands once the slots before it are filled and more characters follow.
            if (source >= _unmasked.size())
                break;
            result += _mask.at(i);
        }
    }
    return result;
}

TextEditingValue MaskTextInputFormatter::formatEditUpdate(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    // The same edit arriving again on top of its own result changes nothing.
    if (_lastResult && _lastNew && oldValue.text == _lastResult->text && newValue == *_lastNew)
        return oldValue;
    // Without this, an insertion into an emptied field would be put in front of the old
    // characters.
    if (oldValue.text.isEmpty())
        _unmasked.clear();

    const QString &before = oldValue.text;
    const QString &after = newValue.text;
    int prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    // The suffix may not overlap the prefix: "11" to "111" gives prefix 2, suffix 0 and one
    // inserted "1".
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - suffix - prefix);

    const int from = unmaskedIndex(prefix);
    const int to = std::max(from, unmaskedIndex(int(before.size()) - suffix));
    // Removing just the blank from "12 3" gives from = to = 2, so the entered "123" stays whole
    // and the caret goes to 2.
    const QString entered = _unmasked.left(from) + inserted + _unmasked.mid(to);
    int lastFromEdit = 0;
    _unmasked = fit(entered, from, int(inserted.size()), &lastFromEdit);

    TextEditingValue result;
    result.text = getMaskedText();
    // The caret goes after the last character that came from the edit; after
    // a deletion where it happened; at the end when nothing of the edit stayed.
    if (lastFromEdit > 0)
        result.cursor = maskedIndex(lastFromEdit);
    else if (inserted.isEmpty())
        result.cursor = maskedIndex(std::min<int>(from, _unmasked.size()));
    else
        result.cursor = int(result.text.size());
    _lastResult = result;
    _lastNew = newValue;
    return result;
}
