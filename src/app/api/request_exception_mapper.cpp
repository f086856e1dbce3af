/*
 * Reads an error body twice, once for a key and once for a display text, and joins both with the
 * response in a RequestException. Either reading first tries to parse a text body as JSON.
 */
#include "app/api/request_exception_mapper.h"

#include "app/api/request_texts.h"
#include "support/utils/log_value_text.h"

namespace {
// A text body is read as JSON when it is JSON; otherwise it stays text.
Json parsedBody(const Json &body)
{
    if (!body.is_string())
        return body;
    // Parsing without exceptions: "Bad gateway" comes back discarded and stays text, while
    // "{\"error\": \"x\"}" becomes an object.
    Json parsed = Json::parse(body.get<std::string>(), nullptr, false);
    return parsed.is_discarded() ? body : parsed;
}

std::optional<QString> nonBlank(const Json &obj, const char *key)
{
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>());
    // Trimming serves only the test; the text is returned with its spaces.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}
} // namespace

std::optional<QString> RequestExceptionMapper::_getErrorKey(const Json &raw)
{
    if (raw.is_null())
        return std::nullopt;
    const Json body = parsedBody(raw);
    if (body.is_object()) {
        if (auto it = body.find("error_code"); it != body.end()) {
            // An explicit null means no key, whereas a missing error_code falls back to the text
            // form of the whole body.
            if (it->is_null())
                return std::nullopt;
            if (!it->is_string())
                throw JsonDecodeError("error_code", std::string("expected a string or null, got ") + it->type_name());
            return QString::fromStdString(it->get<std::string>());
        }
    }
    return mapText(body);
}

std::optional<QString> RequestExceptionMapper::_getApiErrorMessages(const Json &raw)
{
    if (raw.is_null())
        return std::nullopt;
    const Json body = parsedBody(raw);
    if (!body.is_object())
        return std::nullopt;
    // A blank or non-string "error" does not hide a usable "detail".
    if (auto error = nonBlank(body, "error"))
        return error;
    return nonBlank(body, "detail");
}

RequestException RequestExceptionMapper::instanceException(const HttpResponse &response) const
{
    std::optional<QString> key = _getErrorKey(response.data);
    const QString display = _getApiErrorMessages(response.data).value_or(RequestTexts::errorUnknown());
    return RequestException(response, display, std::move(key));
}
