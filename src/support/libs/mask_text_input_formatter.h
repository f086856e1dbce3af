#pragma once
// An input formatter that holds a field to a mask: each mask character is a
// slot (a key of the filter, standing for one character matching its
// pattern) or a literal. Edits change the entered characters; the mask is
// then applied from the start, dropping what does not fit.
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <optional>

struct TextEditingValue {
    QString text;
    int cursor = -1; // the caret; -1 when unknown (the end)
    bool operator==(const TextEditingValue &o) const { return text == o.text && cursor == o.cursor; }
};

class MaskTextInputFormatter {
public:
    MaskTextInputFormatter(QString mask, QHash<QChar, QRegularExpression> filter);
    // The settings PIN: four decimal digits.
    static MaskTextInputFormatter digits(int count);

    // Applies the edit from oldValue to newValue to the entered characters and returns the masked value.
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    QString getUnmaskedText() const { return _unmasked; }
    QString getMaskedText() const;
    void clear();

private:
    bool isSlot(int maskIndex) const { return _filter.contains(_mask.at(maskIndex)); }
    // How many entered characters stand before a position of the masked text.
    int unmaskedIndex(int maskedIndex) const;
    // Where the masked text puts the caret after count entered characters.
    int maskedIndex(int unmaskedCount) const;
    // The entered characters that fill the slots, in order.
    // lastFromEdit: how many characters stand up to the last one that came from the inserted range (0: none).
    QString fit(const QString &entered, int insertedFrom, int insertedCount, int *lastFromEdit) const;

    QString _mask;
    QHash<QChar, QRegularExpression> _filter;
    QString _unmasked;
    std::optional<TextEditingValue> _lastResult;
    std::optional<TextEditingValue> _lastNew;
};
