#pragma once
// A picture from an address of the order context, loaded through the shared
// image cache (http(s) only, a size and a time limit, decoded off the main
// loop); the view shows its placeholder while it loads and when it fails, and
// never waits for it. A picture the cache holds decoded is shown at once. Drawn to cover its box or fitted to its width and aligned to
// the bottom centre, optionally clipped to a circle.
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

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
    // Where a picture of the natural size is drawn in the box.
    static QRectF targetRect(const QSizeF &natural, const QSizeF &box, Fit fit);

signals:
    void sourceChanged();
    void statusChanged();
    void fitChanged();
    void circularChanged();
    // The picture could not be shown; error says why.
    void failed(const QString &error);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void start();
    void rescale();
    static QCoro::Task<> load(QPointer<WidgetNetworkImage> self, QString source, quint64 generation);
    void fail(const QString &error);
    void setStatus(Status status);

    QString _source;
    Status _status = Null;
    Fit _fit = Cover;
    bool _circular = false;
    QImage _image;
    QImage _scaled; // _image at the size it is drawn in the current box
    quint64 _scaleGeneration = 0;
    quint64 _generation = 0;
};
