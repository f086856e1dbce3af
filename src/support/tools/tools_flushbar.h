#pragma once
// Coloured toast messages at the top centre, shown for a fixed time; tapping closes one.
#include <QColor>
#include <QObject>
#include <QTimer>
#include <chrono>

struct BuildText {
    QString text;
    QColor color;
};

class ToolsFlushbar : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
public:
    explicit ToolsFlushbar(std::chrono::milliseconds displayTime = std::chrono::seconds(7), QObject *parent = nullptr);

    void showMessage(const QString &text);
    void showError(const QString &text);
    void show(const QString &text, const QColor &color);
    Q_INVOKABLE void close();

    bool visible() const { return _visible; }
    QString text() const { return _content.text; }
    QColor color() const { return _content.color; }
    std::chrono::milliseconds displayTime() const { return _displayTime; }

signals:
    void changed();

private:
    std::chrono::milliseconds _displayTime;
    BuildText _content;
    bool _visible = false;
    QTimer _timer;
};

// The support library's start-up step and its two toast colours.
struct AppSupport {
    static QColor &messageColor(); // #3CB670 until the application sets its own
    static QColor errorColor() { return QColor(0xE7, 0x4C, 0x3C); }
};
