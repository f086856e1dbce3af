#pragma once
// Picks the design size (1024x768 or 768x768) closest to the window's aspect
// and derives the width, height and font factors views scale their lengths by.
#include <QSizeF>
#include <functional>
#include <vector>

struct DisplayMetrics {
    double width = 0;  // logical
    double height = 0; // logical
    double pixelRatio = 1;
};

class ServiceDisplayScale {
public:
    ServiceDisplayScale();

    // metrics none: the view is not mounted; nothing changes.
    void init(const DisplayMetrics *metrics);

    double scaleW(double n) const { return n * _widthFactor; }
    double scaleH(double n) const { return n * _heightFactor; }
    double scaleF(double n) const { return n * _fontFactor; }
    bool isWideScreen() const { return _defaultSize.width() != _defaultSize.height(); }
    QSizeF defaultSize() const { return _defaultSize; }
    double widthFactor() const { return _widthFactor; }
    double heightFactor() const { return _heightFactor; }
    double fontFactor() const { return _fontFactor; }

    int addListener(std::function<void()> listener);
    void removeListener(int id);

private:
    std::vector<QSizeF> _designSizes;
    QSizeF _defaultSize;
    double _widthFactor = 1;
    double _heightFactor = 1;
    double _fontFactor = 1;
    std::vector<std::pair<int, std::function<void()>>> _listeners;
    int _nextListener = 1;
};
