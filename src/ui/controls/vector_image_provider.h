#pragma once
// Vector pictures from the network for QML: "image://vector/<id>", the id
// being the address in base64url as for "image://cached/". The file comes
// through the shared image cache (http(s) only, its size and time limits, its
// disk cache); the SVG is drawn on the thread pool at the size the view asks
// for, so it stays sharp at every screen size. Used by the placeholders a
// design takes from its debug host when they are SVG.
#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>

class QQmlEngine;

class VectorImageProvider : public QQuickAsyncImageProvider {
public:
    static inline const QString name = QStringLiteral("vector");

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // "image://vector/<id>" for an address; "" for an empty address.
    static QString source(const QString &address);
    static void install(QQmlEngine *engine);

    // The SVG in bytes drawn at the requested size: both sides given, it covers that box at its own
    // ratio; one side given, the other follows the ratio; none, its own size. A null image when the
    // bytes are no SVG or the picture would exceed maxBytes decoded.
    static QImage render(const QByteArray &svg, const QSize &requested, qint64 maxBytes);
};
