#pragma once
// What a screen offers for inspection: a title and named entries, each a tree
// of simple values and sized lists. The viewer searches and shares it as text.
#include <QString>
#include <memory>
#include <variant>
#include <vector>

#include "support/libs/json_serializable_model.h"

class DebugValue;
using DebugValuePtr = std::shared_ptr<const DebugValue>;

class DebugValue {
public:
    // A simple value: name and text. A list: its name carries its size ("items  [ 2 ]").
    static DebugValuePtr simple(QString name, QString value);
    static DebugValuePtr list(QString name, std::vector<DebugValuePtr> children);

    bool isList() const { return _isList; }
    const QString &name() const { return _name; }
    const QString &value() const { return _value; }
    const std::vector<DebugValuePtr> &children() const { return _children; }

    // Case-insensitive; an empty search matches everything.
    bool containsText(const QString &search) const;
    // A matching simple value gives "name: value", any other an empty line; a
    // list gives its name and its children's texts, one per line (empty without children).
    QString toFilteredText(const QString &search) const;

private:
    DebugValue() = default;
    bool _isList = false;
    QString _name;
    QString _value;
    std::vector<DebugValuePtr> _children;
};

struct DebugItem {
    QString name;
    std::vector<DebugValuePtr> values;
    // All values when the search is empty or the name contains it; else the matching ones.
    std::vector<DebugValuePtr> getFilteredValues(const QString &search) const;
};

class DebugPayload {
public:
    explicit DebugPayload(QString title = QString()) : _title(std::move(title)) {}
    const QString &title() const { return _title; }

    // Adds the entry, or replaces the one of that name in its place. Lists become
    // "name_1", "name_2"...; maps and records their keys; anything else its text.
    void put(const QString &name, const Json &value);
    void put(const QString &name, const QString &value);
    void put(const QString &name, const JsonSerializableModel &record) { put(name, record.toJson()); }
    void put(const QString &name, const JsonSerializableModel *record);

    const std::vector<DebugItem> &getItems() const { return _items; }
    QString toFilteredText(const QString &search) const;

    // The value tree of one named value.
    static DebugValuePtr parseValue(const QString &name, const Json &value);

private:
    void putValue(const QString &name, const DebugValuePtr &value);
    QString _title;
    std::vector<DebugItem> _items;
};

namespace debugtext {
// Case-insensitive containment; an empty search is always contained.
bool contains(const QString &text, const QString &search);
// The text with every case-insensitive occurrence of search marked for rich
// text (bold on red); the rest escaped, line breaks kept. Plain escaped text when search is empty.
QString highlighted(const QString &text, const QString &search, const QString &color = QStringLiteral("#F44336"));
} // namespace debugtext
