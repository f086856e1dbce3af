#pragma once
// A picture from an address of the order context. The one place pictures are
// fetched: http(s) only, a size and a time limit, decoded off the main loop;
// the view shows its placeholder while it loads and when it fails, and never
// waits for it. Drawn to cover its box or fitted to its width and aligned to
// the bottom centre, optionally clipped to a circle.
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

class WidgetNetworkImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(bool circular READ circular WRITE setCircular NOTIFY circularChanged)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)
    enum Fit { Cover, FitWidthBottom };
    Q_ENUM(Fit)

    static constexpr qint64 maxBytes = 8 * 1024 * 1024;
    static constexpr int timeoutMs = 15000;

    explicit WidgetNetworkImage(QQuickItem *parent = nullptr);
    ~WidgetNetworkImage() override;

    QString source() const { return _source; }
    void setSource(const QString &source);
    Status status() const { return _status; }
    Fit fit() const { return _fit; }
    void setFit(Fit fit);
    bool circular() const { return _circular; }
    void setCircular(bool circular);
    const QImage &image() const { return _image; }

    // An address this item will fetch: http or https with a host.
    static bool isFetchable(const QUrl &url);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void statusChanged();
    void fitChanged();
    void circularChanged();
    // The picture could not be shown; error says why.
    void failed(const QString &error);

private:
    void start();
    void fail(const QString &error);
    void setStatus(Status status);

    QString _source;
    Status _status = Null;
    Fit _fit = Cover;
    bool _circular = false;
    QImage _image;
    QPointer<QNetworkReply> _reply;
    quint64 _generation = 0;
};
