/*
 * Puts text on the clipboard, writes text files and tells the user the outcome in a short message.
 * The message is skipped when no ToolsFlushbar is registered, while the action itself still runs.
 * Sharing a file writes nothing, so a caller runs writeFile first and passes the same path on.
 */
#include "ui/debug/debug_share.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_flushbar.h"

namespace {
void toast(const QString &text)
{
    if (registry().isRegistered<ToolsFlushbar>())
        service<ToolsFlushbar>().showMessage(text);
}
} // namespace

void DebugShare::copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    toast(QStringLiteral("Скопировано"));
}

void DebugShare::shareText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    toast(QStringLiteral("Скопировано"));
}

void DebugShare::shareFile(const QString &path)
{
    toast(QStringLiteral("Saved: ") + path);
    // Opens the folder that holds the file, not the file: /a/b/log.txt opens /a/b.
    if (hasPlatformDialogs())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool DebugShare::hasPlatformDialogs()
{
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool DebugShare::writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Opening truncates, so the previous content is gone even when the write then fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        logE(QStringLiteral("Файл не записан path[") + path + QLatin1Char(']'), file.errorString());
        return false;
    }
    return true;
}
