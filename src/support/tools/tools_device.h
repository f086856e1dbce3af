#pragma once
// Orientation and system-bar settings. A desktop has neither, so the values are
// only kept for the shell to read.
#include <QStringList>

struct SystemBarStyle {
    bool transparent = true;
    bool brightnessDark = true; // the bar's own brightness
    bool iconsLight = true;
};

class ToolsDevice {
public:
    void lockScreenLandscape() { _orientations = {QStringLiteral("landscapeLeft"), QStringLiteral("landscapeRight")}; }
    void setStatusBarDark() { _statusBar = SystemBarStyle{true, true, true}; }
    const QStringList &allowedOrientations() const { return _orientations; }
    const SystemBarStyle &statusBar() const { return _statusBar; }

private:
    QStringList _orientations;
    SystemBarStyle _statusBar;
};
