#include "support/tools/tools_mapper.h"

#include <QRegularExpression>
#include <stdexcept>

QColor ToolsMapper::asColor(const QString &text)
{
    QString hex = (text.size() == 6 || text.size() == 7) ? QStringLiteral("ff") : QString();
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    hex += hash < 0 ? text : QString(text).remove(hash, 1);
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    if (!ok || hex.isEmpty() || hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-')))
        throw std::invalid_argument("Invalid colour text: " + text.toStdString());
    const auto argb = quint32(value & 0xffffffffULL);
    return QColor::fromRgba(argb);
}

std::optional<double> ToolsMapper::asDoubleNullable(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return value.get<double>();
    QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<bool> asBool(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number()) {
        const double d = value.get<double>();
        if (d == 1)
            return true;
        if (d == 0)
            return false;
        return std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).toLower();
    if (text == u"true" || text == u"1" || text == u"yes" || text == u"on")
        return true;
    if (text == u"false" || text == u"0" || text == u"no" || text == u"off")
        return false;
    return std::nullopt;
}
