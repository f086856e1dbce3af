#pragma once
// Lays out a marked-up promotion name in the space it is given: the largest
// integer font size that fits (never below half the base size), the lines at
// that size and the highlight boxes behind coloured segments. The font that is
// measured is the font that is drawn.
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>

#include "branding/models/text_style.h"
#include "branding/tools/tools_rich_text.h"

struct NameLayoutInput {
    QList<TextItem> items;
    TextStyle style;       // base style, its size already scaled for the screen
    QColor color;          // base text colour
    Qt::Alignment alignment = Qt::AlignLeft;
    bool upperCase = false;
    int lineLimit = 0;     // 0: no limit
    QSizeF space;          // what the name may take
    double userScale = 1.0; // the user's text scale factor
    // Drawn round the glyphs where the name lies on the bare picture, which may be as light as the name.
    std::optional<QColor> halo;
};

struct HighlightBox {
    QRectF rect; // the box as painted
    QRectF text; // the laid-out segment it stands behind
    QColor color;
};

// A stretch of one colour on one drawn line: where it is laid out and the colour it is drawn in.
struct ColouredRun {
    QRectF rect;
    QColor color;
    QString text;
};

class FittedNameLayout {
public:
    // Lays out and fits; cheap to call again with the same input (the caller decides when).
    void update(const NameLayoutInput &input);

    double pixelSize() const { return _pixelSize; }
    int layoutPasses() const { return _passes; }
    const QFont &font() const { return _font; }
    const QString &text() const { return _text; }
    QSizeF contentSize() const { return _content; }
    const QList<HighlightBox> &boxes() const { return _boxes; }
    int lineCount() const { return _layout ? _layout->lineCount() : 0; }
    // The laid-out line rectangles (each line's box, as wide as its text).
    QList<QRectF> lineRects() const;
    // The drawn text by colour: one run per span and line, within the line limit.
    QList<ColouredRun> runs() const;
    // The glyphs of the drawn lines, where they are drawn (without the rim).
    QList<QGlyphRun> glyphRuns() const;
    void draw(QPainter *painter, const QPointF &origin) const;

    // The font the name is drawn with at a pixel size.
    static QFont fontFor(const TextStyle &style, double pixelSize);
    // Highlight boxes of the design's own families sit lower and shorter than the text line.
    static bool shiftsBoxes(const QString &family);
    // How far the rim reaches round the glyphs at a pixel size.
    static double haloRadius(double pixelSize);

private:
    struct Pass {
        bool fits = false;
        double width = 0, height = 0;
    };
    Pass layoutAt(double pixelSize, QTextLayout *layout);

    NameLayoutInput _in;
    QString _text;
    QList<QTextLayout::FormatRange> _formats;
    std::unique_ptr<QTextLayout> _layout;
    QFont _font;
    double _pixelSize = 0;
    double _lineBox = 0;
    double _top = 0; // where the first line box starts: below what its glyphs raise above it
    int _passes = 0;
    QSizeF _content;
    QList<HighlightBox> _boxes;
};
