#pragma once
// Lays a rendered frame of a design mock-up over the running app: the link and
// the on/off switch live in storage; the frame is fetched as a PNG through the
// design service's REST API (an images request, then the picture itself).
#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// Posted whenever the overlay's state changes.
struct EventFigmaUpdate {};

class FigmaError : public std::runtime_error {
public:
    explicit FigmaError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

struct FigmaLink {
    QString fileKey;
    QString nodeId; // as written in the link ("12-345")
};

class ToolsFigma {
public:
    static inline const QString figmaEnabledKey = QStringLiteral("ToolsFigma.figmaEnabledKey");
    static inline const QString figmaUrlKey = QStringLiteral("ToolsFigma.figmaUrlKey");

    // Keeps the access token (a secret setting; never logged) and the REST API's address (a setting).
    void init(const QString &figmaToken, const QString &apiBaseUrl)
    {
        _token = figmaToken;
        _apiBaseUrl = apiBaseUrl;
        while (_apiBaseUrl.endsWith(QLatin1Char('/')))
            _apiBaseUrl.chop(1);
    }
    bool hasToken() const { return !_token.isEmpty(); }

    bool isFigmaEnabled() const;
    void setFigmaEnabled(bool flag);
    QString getFigmaUrl() const;

    // Stores the link and downloads its frame; a result for a link replaced
    // meanwhile is dropped, so only the last link's state remains.
    QCoro::Task<std::optional<QByteArray>> setFigmaUrl(QString link);
    // The frame's PNG bytes, or a FigmaError with its message.
    QCoro::Task<QByteArray> loadFromUrl(QString link);

    static std::optional<FigmaLink> extractFileKeyAndNodeId(const QString &link);

    const QString &link() const { return _link; }
    bool loading() const { return _loading; }
    const std::optional<QByteArray> &picture() const { return _picture; }
    const std::optional<QString> &error() const { return _error; }

private:
    void postUpdate() const;

    QString _apiBaseUrl;
    QString _token;
    QString _link;
    quint64 _generation = 0;
    bool _loading = false;
    std::optional<QByteArray> _picture;
    std::optional<QString> _error;
};
