#pragma once
#include <QGuiApplication>

// The application object; an exception escaping an event handler is logged as
// an unhandled error and the program keeps running.
class DisplayApplication : public QGuiApplication {
public:
    DisplayApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
