#pragma once
// The searchable tree of a debug payload, flattened into rows for a list view:
// entry headings, simple values and collapsible lists, with the colours and
// highlighted texts the viewer shows.
#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include "support/libs/debug/debug_payload.h"

class DebugDataModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made from a screen's debug payload")
    Q_PROPERTY(QString title READ title NOTIFY payloadChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
public:
    enum Roles {
        KindRole = Qt::UserRole + 1, // "heading", "value", "list"
        DepthRole,                   // nesting inside expanded lists
        TextRole,                    // rich text with the search highlighted
        TextColorRole,
        BackgroundRole, // "transparent" or a tint
        ExpandedRole,
        FirstRole, // the first row of an entry (a gap above it)
    };

    explicit DebugDataModel(DebugPayload payload = DebugPayload(), QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString title() const { return _payload.title(); }
    QString search() const { return _search; }
    void setSearch(const QString &search);
    const DebugPayload &payload() const { return _payload; }
    void setPayload(DebugPayload payload);

    // Expands or collapses the list shown in that row.
    Q_INVOKABLE void toggle(int row);
    // The text sharing writes for the current search.
    Q_INVOKABLE QString filteredText() const { return _payload.toFilteredText(_search); }
    // Writes the filtered text to "debug.txt" in the documents folder and shares it.
    Q_INVOKABLE QString share();

    struct Row {
        QString kind;
        int depth = 0;
        QString text;
        QString color;
        QString background;
        bool expanded = false;
        bool first = false;
        const DebugValue *list = nullptr;
    };
    const std::vector<Row> &rows() const { return _rows; }

signals:
    void payloadChanged();
    void searchChanged();

private:
    void rebuild();
    void addValues(const std::vector<DebugValuePtr> &values, int depth);

    DebugPayload _payload;
    QString _search;
    QSet<const DebugValue *> _expanded; // by list, for the life of the view
    std::vector<Row> _rows;
};
