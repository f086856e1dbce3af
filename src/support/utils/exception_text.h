#pragma once
// The text form of a caught error, for log lines and error callbacks.
#include <QString>
#include <exception>

QString exceptionText(const std::exception_ptr &error);

// Any value turned into an exception: an exception is kept as it is,
// anything else becomes a plain exception carrying the value's text.
class PlainException : public std::exception {
public:
    explicit PlainException(QString message) : _message(std::move(message)), _utf8(_message.toUtf8()) {}
    const char *what() const noexcept override { return _utf8.constData(); }
    const QString &message() const { return _message; }

private:
    QString _message;
    QByteArray _utf8;
};
