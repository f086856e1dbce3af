#pragma once
// The developer screens' copy and share actions. A desktop has no share sheet:
// sharing a file says where it was saved and reveals its folder when a desktop
// is there to show it; sharing a text copies it.
#include <QString>

struct DebugShare {
    static void copyText(const QString &text);
    static void shareText(const QString &text);
    static void shareFile(const QString &path);
    // Whether a native file dialog can be shown (not on the offscreen and minimal platforms).
    static bool hasPlatformDialogs();
    // Writes the text; false (and logged) when the file cannot be written.
    static bool writeFile(const QString &path, const QString &text);
};
