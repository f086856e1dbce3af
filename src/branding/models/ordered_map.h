#pragma once
// A small map that keeps the insertion order of its keys, as the JSON records
// of the configuration do when they are written back.
#include <QString>
#include <utility>
#include <vector>

template <class V> class OrderedMap {
public:
    using value_type = std::pair<QString, V>;

    const V *find(const QString &key) const
    {
        for (const auto &e : _entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    bool contains(const QString &key) const { return find(key) != nullptr; }
    // Replaces the value of an existing key in place; new keys go to the end.
    void insert(const QString &key, V value)
    {
        for (auto &e : _entries)
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        _entries.emplace_back(key, std::move(value));
    }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    bool operator==(const OrderedMap &other) const { return _entries == other._entries; }

private:
    std::vector<value_type> _entries;
};
