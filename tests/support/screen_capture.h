#pragma once
// Saves what a window shows to <build>/screens/<name>.png so a person can look at every screen state.
#include <QDir>
#include <QQuickWindow>
#include <QString>

inline QString saveScreen(QQuickWindow *window, const QString &name)
{
    const QString dir = QStringLiteral(DALVI_BINARY_DIR) + QStringLiteral("/screens");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    window->grabWindow().save(path);
    return path;
}
