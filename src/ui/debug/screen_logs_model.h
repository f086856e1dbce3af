#pragma once
// The logs screen's list: the parsed lines newest first, filter chips, search
// with highlighting, expansion, copy, share and save.
#include <QAbstractListModel>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "support/libs/debug/screen_logs_state.h"

class DebugDataModel;

class ScreenLogsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QStringList filters READ filters WRITE setFilters NOTIFY chipsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY loaded)
    Q_PROPERTY(bool loading READ loading NOTIFY loaded)
public:
    enum Roles {
        DateRole = Qt::UserRole + 1,
        DateColorRole,
        BodyRole, // cut to 200 characters (2000 expanded); rich text with the search highlighted when it occurs, else plain
        BodyColorRole,
        IsRequestRole,
        ExpandedRole,
        ItemIndexRole,
        RichRole, // the body is rich text (plain lines lay out much faster)
    };

    explicit ScreenLogsModel(QObject *parent = nullptr);
    ~ScreenLogsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The chip names the debug screen passes: "Request", "ToolsStorage" and the empty name.
    QStringList filters() const { return _filters; }
    void setFilters(const QStringList &filters);
    QVariantList chips() const;
    QString search() const { return _state.search; }
    void setSearch(const QString &text);
    int totalCount() const { return int(_state.items.size()); }
    const ScreenLogsState &state() const { return _state; }

    // Reads the history and the log file of the running logger; the lines are
    // parsed on a worker thread so a full history never stalls the main loop.
    Q_INVOKABLE void load();
    void loadAsync(QStringList history, std::optional<QStringList> file);
    // The same on the calling thread (oldest first; none: no file output).
    void loadLines(const QStringList &history, const std::optional<QStringList> &file);
    bool loading() const { return _loading; }

    Q_INVOKABLE void tapChip(int index);
    Q_INVOKABLE void longPressChip(int index);
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void copy(int row);
    Q_INVOKABLE void share(int row);
    // The tree of a request row's code, headers and body; owned by this model.
    Q_INVOKABLE DebugDataModel *details(int row);

    // Saving: the suggested file name, and where it goes when no file dialog can be shown.
    Q_INVOKABLE QString suggestedFileName() const;
    Q_INVOKABLE QString documentsFolder() const;
    Q_INVOKABLE bool hasFileDialog() const;
    // The save dialog's addresses: the folder it opens in and the file it suggests.
    Q_INVOKABLE QUrl documentsFolderUrl() const;
    Q_INVOKABLE QUrl suggestedFileUrl() const;
    // The path of the file the save dialog chose; empty for an address that is not a local file.
    static QString chosenFilePath(const QUrl &url);
    // Writes every item's raw text to path and says "Saved".
    Q_INVOKABLE bool saveTo(const QString &path);
    // The same for the address the save dialog chose.
    Q_INVOKABLE bool saveToUrl(const QUrl &url);
    // Without a file dialog: into the documents folder; returns the path written, or empty.
    Q_INVOKABLE QString saveToDocuments();

signals:
    void chipsChanged();
    void searchChanged();
    void loaded();

private:
    void refresh();
    void applyParsed(ParsedLogs parsed);
    const LogItem *itemAt(int row) const;
    bool highlights(const LogItem &item) const;

    ScreenLogsState _state;
    QStringList _filters;
    std::vector<std::unique_ptr<DebugDataModel>> _details;
    bool _loading = false;
    quint64 _generation = 0;
};
