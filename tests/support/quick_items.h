#pragma once
// Finds a view's item by objectName through the visual tree (childItems),
// which also reaches delegates and loaded views whatever their QObject parent.
#include <QQuickItem>

inline QQuickItem *findQuickItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findQuickItem(child, name))
            return found;
    return nullptr;
}

// Every match, in tree order.
inline void findQuickItems(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    if (!root)
        return;
    if (root->objectName() == name)
        out << root;
    for (QQuickItem *child : root->childItems())
        findQuickItems(child, name, out);
}
