#pragma once
// The shared price column of the order lines: every price cell reports its
// width once laid out; when every expected cell has reported, the widest one
// becomes every cell's minimum width, so all prices end at one right edge.
// Cells the list never built never report; then the cells keep 70.w.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class WidgetOrderItemPriceWidthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the order panel")
    Q_PROPERTY(double maxWidth READ maxWidth NOTIFY changed)
    Q_PROPERTY(bool complete READ isComplete NOTIFY changed)
    // What a price cell is at least as wide as, in pixels.
    Q_PROPERTY(double minWidth READ minWidth NOTIFY changed)
    // Bumped at every reset: cells that stay on screen measure themselves again.
    Q_PROPERTY(int generation READ generation NOTIFY changed)
public:
    static constexpr double fallbackWidth = 70; // design units (w)

    explicit WidgetOrderItemPriceWidthController(QObject *parent = nullptr);

    double maxWidth() const { return _maxWidth; }
    bool isComplete() const { return _complete; }
    int expectedCount() const { return _expected; }
    int measuredCount() const { return _measured; }
    int generation() const { return _generation; }
    double minWidth() const;

    void reset();
    void setExpectedCount(int count);
    // One cell's width after its frame; ignored once complete until the next reset.
    Q_INVOKABLE void checkWidth(double width);
    // A new scale changes every text's width: what was measured no longer holds, so the
    // cells on screen measure again (a new round with the same expected count).
    void rescaled();

signals:
    void changed();
    // The measurement completed: the panel lays its cells out again.
    void completed();

private:
    double _maxWidth = 0;
    int _expected = 0;
    int _measured = 0;
    int _generation = 0;
    bool _complete = false;
};
