/*
 * Keeps the visible rows of a debug payload in step with the search and with the lists the user
 * has opened. A new payload, a new search or a toggled list each end in rebuild(), which walks the
 * payload and lets addValues() descend into expanded lists. The search highlights and tints rows
 * but hides none; the filtering applies to the text that share() writes. Rows and the expanded set
 * point to lists inside _payload, so they must not be used after the payload is replaced.
 */
#include "ui/debug/debug_data_model.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "support/libs/logger/logger.h"
#include "ui/debug/debug_share.h"

namespace {
const QString white = QStringLiteral("#FFFFFF");
const QString transparent = QStringLiteral("transparent");
// Qt reads eight hex digits with alpha first: 4D is 77 of 255, about 30 %.
const QString redTint = QStringLiteral("#4DF44336");   // red at 30 %
const QString redText = QStringLiteral("#CCF44336");   // red at 80 %
const QString valueText = QStringLiteral("#8AFFFFFF"); // white at 54 %
const QString listText = QStringLiteral("#CCFFEB3B");  // yellow at 80 %
} // namespace

DebugDataModel::DebugDataModel(DebugPayload payload, QObject *parent) : QAbstractListModel(parent), _payload(std::move(payload))
{
    rebuild();
}

// The tree is already flat, so no row has children of its own.
int DebugDataModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant DebugDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_rows.size()))
        return {};
    const Row &r = _rows[size_t(index.row())];
    switch (role) {
    case KindRole: return r.kind;
    case DepthRole: return r.depth;
    case TextRole: return r.text;
    case TextColorRole: return r.color;
    case BackgroundRole: return r.background;
    case ExpandedRole: return r.expanded;
    case FirstRole: return r.first;
    default: return {};
    }
}

QHash<int, QByteArray> DebugDataModel::roleNames() const
{
    return {{KindRole, "kind"},   {DepthRole, "depth"},       {TextRole, "text"}, {TextColorRole, "textColor"},
            {BackgroundRole, "background"}, {ExpandedRole, "expanded"}, {FirstRole, "first"}};
}

void DebugDataModel::setSearch(const QString &search)
{
    // Kept in lower case, so search() returns "abc" after "ABC" was set, and a change of case
    // alone rebuilds nothing.
    const QString lower = search.toLower();
    if (lower == _search)
        return;
    _search = lower;
    rebuild();
    emit searchChanged();
}

void DebugDataModel::setPayload(DebugPayload payload)
{
    _payload = std::move(payload);
    // The set holds addresses of lists in the old payload. Left in place, one could match a new
    // list that happens to get the same address.
    _expanded.clear();
    rebuild();
    emit payloadChanged();
}

void DebugDataModel::toggle(int row)
{
    // Headings and simple values have no list pointer, so toggling them does nothing.
    if (row < 0 || row >= int(_rows.size()) || !_rows[size_t(row)].list)
        return;
    // Copied out of the row first, since rebuild() clears the rows. The address is the identity,
    // so two lists with the same name open separately.
    const DebugValue *list = _rows[size_t(row)].list;
    if (_expanded.contains(list))
        _expanded.remove(list);
    else
        _expanded.insert(list);
    rebuild();
}

void DebugDataModel::rebuild()
{
    beginResetModel();
    _rows.clear();
    for (const DebugItem &item : _payload.getItems()) {
        // Marks where the entry begins. An entry with neither a name nor values adds no row, and
        // the check at the end then leaves the next entry's rows alone.
        const size_t start = _rows.size();
        if (!item.name.isEmpty()) {
            Row heading;
            heading.kind = QStringLiteral("heading");
            bool valueMatches = false;
            // What this finds for an empty search does not matter: the colour and the background
            // below both test _search first.
            for (const DebugValuePtr &v : item.values)
                valueMatches = valueMatches || v->containsText(_search);
            const bool nameMatches = !_search.isEmpty() && debugtext::contains(item.name, _search);
            heading.text = debugtext::highlighted(item.name, nameMatches ? _search : QString());
            // With a search, a match only in the values gives red text on a tint, a match in both
            // gives white on the tint, and a match only in the name gives white with no tint.
            heading.color = _search.isEmpty() || nameMatches || !valueMatches ? white : redText;
            heading.background = !_search.isEmpty() && valueMatches ? redTint : transparent;
            _rows.push_back(heading);
        }
        addValues(item.values, 0);
        if (_rows.size() > start)
            _rows[start].first = true;
    }
    endResetModel();
}

void DebugDataModel::addValues(const std::vector<DebugValuePtr> &values, int depth)
{
    for (const DebugValuePtr &v : values) {
        Row row;
        row.depth = depth;
        row.background = transparent;
        if (!v->isList()) {
            row.kind = QStringLiteral("value");
            row.text = debugtext::highlighted(v->name() + QStringLiteral(": ") + v->value(), _search);
            row.color = valueText;
            _rows.push_back(row);
            continue;
        }
        row.kind = QStringLiteral("list");
        row.list = v.get();
        row.expanded = _expanded.contains(v.get());
        row.text = debugtext::highlighted(v->name(), _search);
        row.color = listText;
        // Tints a list whose match lies somewhere below it and not in its own name, so a collapsed
        // list shows that it is worth opening.
        if (!_search.isEmpty() && !debugtext::contains(v->name(), _search) && v->containsText(_search))
            row.background = redTint;
        _rows.push_back(row);
        // A collapsed list stops the descent and takes one row, whatever it holds.
        if (row.expanded)
            addValues(v->children(), depth + 1);
    }
}

QString DebugDataModel::share()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("debug.txt"));
    QFile file(path);
    // An open or write failure is logged and returns an empty path, and nothing is shared.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(filteredText().toUtf8()) < 0) {
        logE(QStringLiteral("debug.txt не записан path[") + path + QLatin1Char(']'), file.errorString());
        return QString();
    }
    // Closing writes out what QFile still buffers, so the file is complete before it is shared.
    file.close();
    DebugShare::shareFile(path);
    return path;
}
