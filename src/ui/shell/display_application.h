#pragma once
#include <QGuiApplication>

// The application object; an exception escaping an event handler is logged as
// an unhandled error and the program keeps running.
class DisplayApplication : public QGuiApplication {
public:
    DisplayApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Registers the font files of `folder` (every .ttf and .otf); returns how
    // many were taken. The installation ships the faces the design falls back
    // to in a fonts folder beside the executable, where the system has none.
    static int registerFonts(const QString &folder);
};
