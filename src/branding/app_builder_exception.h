#pragma once
// Failure of the branding loaders. The cause is never nested twice: raising
// with another AppBuilderException as cause takes over its cause and trace.
#include <QString>
#include <exception>
#include <memory>
#include <string>

class AppBuilderException : public std::exception {
public:
    AppBuilderException(QString message, QString exception, QString stackTrace);

    // Raises with the given cause; an AppBuilderException cause hands over its own cause and trace.
    [[noreturn]] static void throwError(const QString &message, const std::exception_ptr &error, const QString &stackTrace = QString());

    QString message;
    QString exception;  // the cause's text form
    QString stackTrace;

    QString toString() const;
    const char *what() const noexcept override { return _what.c_str(); }

private:
    std::string _what;
};
