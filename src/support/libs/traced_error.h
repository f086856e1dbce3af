#pragma once
// Errors that know where they were raised. The stack trace is a text of one
// frame per line, newest first: "#0 Class.method (file:line)".
#include <QString>
#include <exception>
#include <source_location>
#include <string>

class StackTraced {
public:
    virtual ~StackTraced() = default;
    virtual QString stackTrace() const = 0;
};

QString stackFrameText(int index, const std::source_location &where);

// Base of the application's own error objects: the text form is what() and
// the place of construction is the stack trace.
class TracedError : public std::exception, public StackTraced {
public:
    explicit TracedError(QString text, const std::source_location &where = std::source_location::current())
        : _text(std::move(text)), _what(_text.toStdString()), _trace(stackFrameText(0, where))
    {
    }
    const char *what() const noexcept override { return _what.c_str(); }
    QString text() const { return _text; }
    QString stackTrace() const override { return _trace; }

private:
    QString _text;
    std::string _what;
    QString _trace;
};
