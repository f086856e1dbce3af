/*
 * Adds the fonts beside the executable at start-up and stops exceptions at event delivery, before
 * they can unwind into Qt's event loop.
 */
#include "ui/shell/display_application.h"

#include <QDir>
#include <QFontDatabase>
#include <exception>

#include "support/async/run_detached.h"

DisplayApplication::DisplayApplication(int &argc, char **argv) : QGuiApplication(argc, argv)
{
    // Runs in the body because the application path and the font database need the constructed
    // base.
    registerFonts(applicationDirPath() + QStringLiteral("/fonts"));
}

int DisplayApplication::registerFonts(const QString &folder)
{
    int taken = 0;
    const QDir dir(folder);
    // addApplicationFont returns -1 for a file it can't load, so three files with one broken give
    // 2; a missing folder gives 0.
    for (const QString &name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name))
        taken += QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0 ? 1 : 0;
    return taken;
}

bool DisplayApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        logUnhandledError(QString::fromUtf8(e.what()),
                          QStringLiteral("event %1 to %2").arg(int(event->type())).arg(QString::fromLatin1(receiver->metaObject()->className())));
    } catch (...) {
        logUnhandledError(QStringLiteral("unknown error"), QStringLiteral("event %1").arg(int(event->type())));
    }
    // A handler that threw counts as not having handled the event.
    return false;
}
