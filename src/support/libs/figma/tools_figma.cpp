/*
 * Downloads the picture behind a design link and keeps the overlay's state in step with that
 * download. setFigmaUrl stores the link, resets the state and awaits loadFromUrl, which splits the
 * link, asks the REST API where the rendered picture is and fetches it with a second request. init
 * has to run first: with an empty token loadFromUrl throws, and setFigmaUrl turns that into error
 * text. A generation counter decides which of several overlapping downloads may still write the
 * state.
 */
#include "support/libs/figma/tools_figma.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>

#include "support/async/later_owner.h"
#include "support/di/service_registry.h"
#include "support/libs/json_serializable_model.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

namespace {
constexpr int timeoutMs = 30000;

struct FigmaReply {
    // Stays 0 when no HTTP status came back, for example when the connection was refused.
    int status = 0;
    QByteArray body;
    QString networkError;
};

// Both parameters are taken by value, so the coroutine owns them while it is suspended, whatever
// the caller passed.
QCoro::Task<FigmaReply> get(QUrl url, QByteArray token)
{
    LaterOwner<QNetworkAccessManager> client(new QNetworkAccessManager);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    if (!token.isEmpty())
        request.setRawHeader(QByteArrayLiteral("X-Figma-Token"), token);
    LaterOwner<QNetworkReply> reply(client->get(request));
    co_await reply.get();
    FigmaReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    if (out.status == 0)
        out.networkError = reply->errorString();
    co_return out;
}

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty();
}
} // namespace

bool ToolsFigma::isFigmaEnabled() const { return service<ToolsStorage>().getBool(figmaEnabledKey); }

void ToolsFigma::setFigmaEnabled(bool flag) { service<ToolsStorage>().putBool(figmaEnabledKey, flag); }

QString ToolsFigma::getFigmaUrl() const { return service<ToolsStorage>().getString(figmaUrlKey); }

void ToolsFigma::postUpdate() const
{
    // The bus is optional: with none registered, the state changes without an event.
    if (registry().isRegistered<ToolsEventBus>())
        service<ToolsEventBus>().post(EventFigmaUpdate{});
}

// The key is the second path segment: /design/abc/Title?node-id=12-345 gives abc and 12-345. A
// missing node-id or a shorter path gives nullopt.
std::optional<FigmaLink> ToolsFigma::extractFileKeyAndNodeId(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || link.trimmed().isEmpty())
        return std::nullopt;
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 2)
        return std::nullopt;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("node-id")))
        return std::nullopt;
    const QString nodeId = query.queryItemValue(QStringLiteral("node-id"), QUrl::FullyDecoded);
    if (nodeId.isEmpty() || segments.at(1).isEmpty())
        return std::nullopt;
    return FigmaLink{segments.at(1), nodeId};
}

QCoro::Task<QByteArray> ToolsFigma::loadFromUrl(QString link)
{
    if (_token.isEmpty())
        throw FigmaError(QStringLiteral("figmaToken is Empty. Please call ToolsFigma.init with figmaToken."));
    const std::optional<FigmaLink> parts = extractFileKeyAndNodeId(link);
    if (!parts)
        throw FigmaError(QStringLiteral("Error: not extracted"));
    // Links write 12-345 while the request and its answer use 12:345, so this form also serves as
    // the lookup key below.
    const QString nodeId = QString(parts->nodeId).replace(QLatin1Char('-'), QLatin1Char(':'));
    // The key and the id come from a typed link: each stays one escaped path segment or query value.
    const QUrl imagesUrl(_apiBaseUrl + QStringLiteral("/v1/images/") + QString::fromLatin1(QUrl::toPercentEncoding(parts->fileKey))
                         + QStringLiteral("?ids=") + QString::fromLatin1(QUrl::toPercentEncoding(nodeId, ":"))
                         + QStringLiteral("&format=png"));
    const FigmaReply images = co_await get(imagesUrl, _token.toUtf8());
    if (images.status != 200)
        throw FigmaError(QStringLiteral("Error: UNKNOWN"));
    const Json json = Json::parse(images.body.toStdString(), nullptr, false);
    const std::string key = nodeId.toStdString();
    // Order matters: indexing a const object by an absent key is undefined in the JSON library, so
    // each contains check precedes its lookup. A null address also ends here.
    if (json.is_discarded() || !json.is_object() || !json.contains("images") || !json["images"].is_object()
        || !json["images"].contains(key) || !json["images"][key].is_string())
        throw FigmaError(QStringLiteral("Error: imageUrl == null"));
    const QUrl pictureUrl(QString::fromStdString(json["images"][key].get<std::string>()));
    // Only web addresses: the answer must not make us read local files.
    if (!isWebAddress(pictureUrl))
        throw FigmaError(QStringLiteral("Error: imageUrl is not a web address"));
    // The empty token leaves the header out, so the token goes to the API's address only.
    const FigmaReply picture = co_await get(pictureUrl, QByteArray());
    if (picture.status == 200)
        co_return picture.body;
    throw FigmaError(QStringLiteral("Error: ")
                     + (picture.status == 0 && picture.body.isEmpty() ? picture.networkError : QString::fromUtf8(picture.body)));
}

QCoro::Task<std::optional<QByteArray>> ToolsFigma::setFigmaUrl(QString link)
{
    // Stored before the download, so the link is kept even when loading fails.
    service<ToolsStorage>().putString(figmaUrlKey, link);
    _link = link;
    // If a second call makes this 2 while the first, holding 1, is waiting, the first finds 1 != 2
    // on resuming and leaves the state alone. It still returns its own bytes to its caller.
    const quint64 generation = ++_generation;
    _loading = true;
    _picture.reset();
    _error.reset();
    postUpdate();
    try {
        QByteArray bytes = co_await loadFromUrl(link);
        if (generation == _generation) {
            _loading = false;
            _picture = bytes;
            postUpdate();
        }
        co_return bytes;
    } catch (const std::exception &e) {
        // Failures derived from std::exception end here: the caller sees nullopt, and the text
        // goes to the log and, if still current, to error().
        const QString text = dynamic_cast<const FigmaError *>(&e) ? static_cast<const FigmaError &>(e).text() : QString::fromUtf8(e.what());
        logE(QStringLiteral("Error"), text);
        if (generation == _generation) {
            _loading = false;
            _error = text;
            _picture.reset();
            postUpdate();
        }
    }
    co_return std::nullopt;
}
