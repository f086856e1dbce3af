#pragma once
// The user-interface side of start-up: the QML engine, the C++ objects views
// read, and the one full-screen window.
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>

#include "app/app.h"

class QQmlApplicationEngine;

class ScaleModel;
class HomeViewModel;
class DesignModel;
class ScreenCatalog;

class AppShell : public QObject {
    Q_OBJECT
public:
    explicit AppShell(QObject *parent = nullptr);
    ~AppShell() override;

    AppShellHooks hooks();
    // Loads the root view and shows it; full screen unless windowed was asked for.
    QCoro::Task<> run();
    QQuickWindow *window() const { return _window; }
    HomeViewModel *home() const { return _home.get(); }
    QQmlApplicationEngine *engine() const { return _engine.get(); }
    void setWindowed(bool windowed) { _windowed = windowed; }

signals:
    void firstFrame();

private:
    void registerQmlObjects();

    std::unique_ptr<QQmlApplicationEngine> _engine;
    QPointer<QQuickWindow> _window;
    std::unique_ptr<ScaleModel> _scale;
    std::unique_ptr<HomeViewModel> _home;
    std::unique_ptr<DesignModel> _design;
    std::unique_ptr<ScreenCatalog> _screens;
    bool _fullScreen = false;
    bool _windowed = false;
};
