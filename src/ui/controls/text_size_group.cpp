/*
 * Keeps the last size reported by each member and rescans them all on a change, since the smallest
 * may have grown or left.
 */
#include "ui/controls/text_size_group.h"

#include <algorithm>

void TextSizeGroup::report(const QObject *member, double fittedSize)
{
    auto it = _sizes.find(member);
    if (it != _sizes.end() && *it == fittedSize)
        return;
    _sizes.insert(member, fittedSize);
    update();
}

void TextSizeGroup::leave(const QObject *member)
{
    if (_sizes.remove(member))
        update();
}

void TextSizeGroup::update()
{
    // 0 means none seen yet: 14, 11, 12 give 11.
    double smallest = 0;
    for (double s : std::as_const(_sizes))
        smallest = smallest == 0 ? s : std::min(smallest, s);
    if (smallest != _size) {
        _size = smallest;
        emit sizeChanged();
    }
}
