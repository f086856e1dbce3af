/*
 * Makes a failed HTTP answer throwable: an implementation of the mapper builds the exception from
 * the response, and RequestBase then picks the handlers by its status code.
 */
#pragma once
// An error response of the backend, with the text for the user and the error key.
#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "support/libs/rest/http_client.h"

class RequestException : public std::exception {
public:
    RequestException(HttpResponse response, QString displayText, std::optional<QString> key)
        : _response(std::move(response)), _displayText(std::move(displayText)), _key(std::move(key)),
          _what(toString().toStdString())
    {
    }
    const HttpResponse &response() const { return _response; }
    int statusCode() const { return _response.statusCode; }
    QString displayText() const { return _displayText; }
    const std::optional<QString> &key() const { return _key; }
    QString toString() const
    {
        return QStringLiteral("RequestException displayText[%1] key[%2]").arg(_displayText, _key.value_or(QStringLiteral("null")));
    }
    const char *what() const noexcept override { return _what.c_str(); }

private:
    HttpResponse _response;
    QString _displayText;
    std::optional<QString> _key;
    // Must stay declared after _displayText and _key: toString() reads both while this is
    // initialised, and members are initialised in the order of declaration.
    std::string _what;
};

// Turns an error response into a RequestException.
class RequestExceptionMapperBase {
public:
    virtual ~RequestExceptionMapperBase() = default;
    // RequestBase turns an exception thrown from here into an unhandled error.
    virtual RequestException instanceException(const HttpResponse &response) const = 0;
};
