/*
 * Presents parsed log lines as list rows and carries out the actions on them: filter, search,
 * expand, copy, share, inspect and save. The entries live in _state.items, while _state.displayed
 * holds the indexes of those currently shown, so a row is always translated through it. Loading
 * parses on the thread pool and hands the result back to the main loop, where applyParsed swaps it
 * in. Chip and search changes alter _state first and then call refresh, which resets the model.
 */
#include "ui/debug/screen_logs_model.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThreadPool>
#include <QDir>
#include <QStandardPaths>

#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_flushbar.h"
#include "ui/debug/debug_data_model.h"
#include "ui/debug/debug_share.h"

namespace {
// Limits on the body text in QChar units, collapsed and expanded; longer text is cut when shown,
// while copy and share use the whole rawText.
constexpr int shortLength = 200;
constexpr int longLength = 2000;
} // namespace

ScreenLogsModel::ScreenLogsModel(QObject *parent) : QAbstractListModel(parent) {}

ScreenLogsModel::~ScreenLogsModel() = default;

int ScreenLogsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_state.displayed.size()); }

// With displayed = {4, 7}, row 1 is items[7] and row 2 gives null. The pointer holds only until
// the items are replaced by the next load.
const LogItem *ScreenLogsModel::itemAt(int row) const
{
    if (row < 0 || row >= int(_state.displayed.size()))
        return nullptr;
    return &_state.items[size_t(_state.displayed[size_t(row)])];
}

QVariant ScreenLogsModel::data(const QModelIndex &index, int role) const
{
    const LogItem *item = itemAt(index.row());
    if (!item)
        return {};
    const bool request = item->kind == LogItem::Kind::request;
    switch (role) {
    case DateRole: return item->dateText;
    case DateColorRole: return item->color();
    case BodyRole: {
        // Cut before highlighting, so the limit counts characters of the log and the cut cannot
        // split the markup.
        const QString shown = (request ? item->url : item->displayText).left(item->expanded ? longLength : shortLength);
        return highlights(*item) ? debugtext::highlighted(shown, _state.search) : shown;
    }
    case RichRole: return highlights(*item);
    case BodyColorRole:
        if (request)
            return item->hasError() ? QStringLiteral("#F44336") : QStringLiteral("#2196F3");
        return item->isOldSession ? QStringLiteral("#99FFFFFF") : QStringLiteral("#FFFFFF");
    case IsRequestRole: return request;
    case ExpandedRole: return item->expanded;
    // The position in _state.items, not the row; the two differ as soon as a filter hides entries.
    case ItemIndexRole: return _state.displayed[size_t(index.row())];
    default: return {};
    }
}

QHash<int, QByteArray> ScreenLogsModel::roleNames() const
{
    return {{DateRole, "date"},           {DateColorRole, "dateColor"}, {BodyRole, "body"},           {BodyColorRole, "bodyColor"},
            {IsRequestRole, "isRequest"}, {ExpandedRole, "expanded"},   {ItemIndexRole, "itemIndex"}, {RichRole, "rich"}};
}

// Looks in the entry's lowerText, not in the cut text on screen, so it can be true while the match
// lies beyond the cut. BodyRole and RichRole both rely on it and therefore agree on whether the
// text is markup.
bool ScreenLogsModel::highlights(const LogItem &item) const { return !_state.search.isEmpty() && item.lowerText.contains(_state.search); }

void ScreenLogsModel::setFilters(const QStringList &filters)
{
    // Replaces only the names offered as chips; what is included or excluded stays in _state.
    _filters = filters;
    emit chipsChanged();
}

QVariantList ScreenLogsModel::chips() const
{
    QVariantList out;
    for (const QString &name : _filters) {
        const QString state = _state.isIncluded(name) ? QStringLiteral("included")
            : _state.isExcluded(name)                 ? QStringLiteral("excluded")
                                                      : QStringLiteral("none");
        out << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("state"), state}};
    }
    return out;
}

void ScreenLogsModel::setSearch(const QString &text)
{
    _state.setSearch(text);
    refresh();
    emit searchChanged();
}

// The lines are collected on the calling thread, so the worker gets its own copies and does not
// touch this model.
void ScreenLogsModel::load() { loadAsync(ScreenLogsState::currentHistoryLines(), ScreenLogsState::currentFileLines()); }

void ScreenLogsModel::loadAsync(QStringList history, std::optional<QStringList> file)
{
    _loading = true;
    // Numbers each load so that only the latest counts: if load 1 finishes after load 2 was
    // started, its number no longer matches and its result is dropped.
    const quint64 generation = ++_generation;
    QPointer<ScreenLogsModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, history = std::move(history), file = std::move(file)] {
        // Shared so that the queued lambda can be copied cheaply and, though its captures are
        // const, still move the result out.
        auto parsed = std::make_shared<ParsedLogs>(ScreenLogsState::parse(history, file));
        // Back on the main loop; the screen may be gone by then.
        QMetaObject::invokeMethod(qApp, [self, generation, parsed] {
            if (self && self->_generation == generation)
                self->applyParsed(std::move(*parsed));
        }, Qt::QueuedConnection);
    });
}

void ScreenLogsModel::loadLines(const QStringList &history, const std::optional<QStringList> &file)
{
    // Parses on the calling thread; the new number also discards a background load still under
    // way.
    ++_generation;
    applyParsed(ScreenLogsState::parse(history, file));
}

void ScreenLogsModel::applyParsed(ParsedLogs parsed)
{
    beginResetModel();
    // Destroys the models handed out by details(), so a pointer from there must not be used after
    // a load, a search or a chip tap.
    _details.clear();
    _state.apply(std::move(parsed));
    _loading = false;
    endResetModel();
    emit chipsChanged();
    // Sent last, when the rows and the chips already show the new entries.
    emit loaded();
}

void ScreenLogsModel::refresh()
{
    // The caller has already changed _state; the reset makes views read every row again, as a
    // filter may change which rows exist.
    beginResetModel();
    _details.clear();
    endResetModel();
}

void ScreenLogsModel::tapChip(int index)
{
    if (index < 0 || index >= _filters.size())
        return;
    _state.tapFilter(_filters.at(index));
    refresh();
    emit chipsChanged();
}

void ScreenLogsModel::longPressChip(int index)
{
    if (index < 0 || index >= _filters.size())
        return;
    _state.longPressFilter(_filters.at(index));
    refresh();
    emit chipsChanged();
}

void ScreenLogsModel::toggle(int row)
{
    if (!itemAt(row))
        return;
    // The flag is kept in the entry and not by row, so it stays with the entry when filtering
    // moves it.
    LogItem &item = _state.items[size_t(_state.displayed[size_t(row)])];
    item.expanded = !item.expanded;
    emit dataChanged(index(row), index(row), {BodyRole, ExpandedRole});
}

void ScreenLogsModel::copy(int row)
{
    if (const LogItem *item = itemAt(row))
        DebugShare::copyText(item->rawText);
}

void ScreenLogsModel::share(int row)
{
    if (const LogItem *item = itemAt(row))
        DebugShare::shareText(item->rawText);
}

DebugDataModel *ScreenLogsModel::details(int row)
{
    const LogItem *item = itemAt(row);
    if (!item || item->kind != LogItem::Kind::request)
        return nullptr;
    auto model = std::make_unique<DebugDataModel>(item->details());
    model->setSearch(_state.search);
    // Each call builds a new model, owned by _details until the next reset, even for a row opened
    // before.
    _details.push_back(std::move(model));
    return _details.back().get();
}

QString ScreenLogsModel::suggestedFileName() const
{
    return ScreenLogsState::saveFileName(QDateTime::currentMSecsSinceEpoch());
}

QString ScreenLogsModel::documentsFolder() const { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

bool ScreenLogsModel::hasFileDialog() const { return DebugShare::hasPlatformDialogs(); }

QUrl ScreenLogsModel::documentsFolderUrl() const { return QUrl::fromLocalFile(documentsFolder()); }

QUrl ScreenLogsModel::suggestedFileUrl() const { return QUrl::fromLocalFile(QDir(documentsFolder()).filePath(suggestedFileName())); }

QString ScreenLogsModel::chosenFilePath(const QUrl &url)
{
    // Qt's reading of a file address knows drive letters ("file:///C:/x" is "C:/x"
    // on Windows), host shares and escapes; cutting "file://" off the text does not.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool ScreenLogsModel::saveToUrl(const QUrl &url)
{
    const QString path = chosenFilePath(url);
    // An empty path stands for an address that is not a local file, such as an https one.
    if (path.isEmpty()) {
        logE(QStringLiteral("Файл не записан: адрес не локальный url[") + url.toString() + QLatin1Char(']'));
        return false;
    }
    return saveTo(path);
}

bool ScreenLogsModel::saveTo(const QString &path)
{
    // The message appears only after a successful write; a failure is reported through the return
    // value.
    if (!DebugShare::writeFile(path, _state.saveText()))
        return false;
    if (registry().isRegistered<ToolsFlushbar>())
        service<ToolsFlushbar>().showMessage(QStringLiteral("Saved"));
    return true;
}

QString ScreenLogsModel::saveToDocuments()
{
    const QString folder = documentsFolder();
    // The result is not checked here: if the folder cannot be made, the write below fails and the
    // caller gets an empty string.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(suggestedFileName());
    if (!DebugShare::writeFile(path, _state.saveText()))
        return QString();
    if (registry().isRegistered<ToolsFlushbar>())
        service<ToolsFlushbar>().showMessage(QStringLiteral("Saved: ") + path);
    return path;
}
