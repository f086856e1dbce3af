#include "ui/promo/fitted_name_layout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextOption>
#include <cmath>

#include "ui/design/design_model.h"
#include "ui/design/view_look.h"

QFont FittedNameLayout::fontFor(const TextStyle &style, double pixelSize)
{
    // Letter spacing follows the size, as the design gives it for the style's own size.
    std::optional<double> spacing = style.letterSpacing();
    if (spacing && style.fontSize && *style.fontSize > 0)
        *spacing *= pixelSize / *style.fontSize;
    return DesignModel::font(style.fontFamily, pixelSize, style.weight(), style.width(), spacing);
}

double FittedNameLayout::haloRadius(double pixelSize) { return std::max(1.0, pixelSize / 30); }

bool FittedNameLayout::shiftsBoxes(const QString &family)
{
    return family == QStringLiteral("Pragmatica") || family == QStringLiteral("Helsa Display");
}

FittedNameLayout::Pass FittedNameLayout::layoutAt(double pixelSize, QTextLayout *layout)
{
    ++_passes;
    const QFont font = fontFor(_in.style, pixelSize);
    layout->setFont(font);
    QTextOption option(_in.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setFormats(_formats);

    const QFontMetricsF metrics(font);
    const double natural = metrics.ascent() + metrics.descent();
    const double lineBox = _in.style.height ? *_in.style.height * pixelSize : natural;
    // The line box is shared out above and below the baseline as the font's own ascent and descent are.
    const double baseline = natural > 0 ? metrics.ascent() * lineBox / natural : metrics.ascent();
    const double width = std::max(0.0, _in.space.width());

    Pass pass;
    int count = 0;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++count;
        line.setPosition(QPointF(0, (count - 1) * lineBox + baseline - line.ascent()));
        // One line more than allowed is enough to know it does not fit.
        if (_in.lineLimit > 0 && count > _in.lineLimit)
            break;
        pass.width = std::max(pass.width, line.naturalTextWidth());
    }
    const int shown = _in.lineLimit > 0 ? std::min(count, _in.lineLimit) : count;
    // A line box shorter than the font lets the glyphs reach past it (basic's capitals above the first
    // line, the descenders below the last), and the item clips what it paints: the name's height is
    // what its glyphs and their rim take, and the lines move down by what rises above the first box.
    const double rim = _in.halo ? haloRadius(pixelSize) : 0;
    double top = 0, bottom = shown * lineBox;
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = layout->lineAt(i);
        if (line.textLength() == 0)
            continue; // no glyphs
        top = std::min(top, line.y() - rim);
        bottom = std::max(bottom, line.y() + line.ascent() + line.descent() + rim);
    }
    for (int i = 0; i < shown; ++i) {
        QTextLine line = layout->lineAt(i);
        line.setPosition(QPointF(line.x(), line.y() - top));
    }
    layout->endLayout();
    _top = -top;
    pass.height = bottom - top;
    const bool exceeded = _in.lineLimit > 0 && count > _in.lineLimit;
    // A hair of tolerance for the rounding of advances.
    pass.fits = !exceeded && pass.height <= _in.space.height() + 0.01 && pass.width <= width + 0.01;
    _lineBox = lineBox;
    return pass;
}

void FittedNameLayout::update(const NameLayoutInput &input)
{
    _in = input;
    _passes = 0;
    _boxes.clear();

    const QList<TextSpan> spans = ToolsRichText::buildSpans(_in.items, _in.style, _in.color, _in.upperCase);
    _text.clear();
    _formats.clear();
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const TextSpan &span = spans[i];
        QTextLayout::FormatRange range;
        range.start = int(_text.size());
        range.length = int(span.text.size());
        // A highlighted segment is drawn on its box: the name's colour, unless the box would swallow it
        // (classic's light-grey name on its gold), then the text tone that stands out there.
        // A run without a box reads on its rim, where it has one (modern's deep-red code on the tone's black).
        QColor color = span.color;
        const QColor box = i < _in.items.size() && TextItemTypes::isColor(_in.items[i].type)
                               ? ToolsRichText::highlightColor(_in.items[i].type)
                               : QColor(Qt::transparent);
        if (box.alpha() > 0)
            color = ViewLook::readableOn(color, box);
        else if (_in.halo)
            color = ViewLook::readableOn(color, *_in.halo);
        range.format.setForeground(color);
        _formats.append(range);
        _text += span.text;
    }
    // A line break of the markup is a hard break of the layout; one character for one, so indices hold.
    _text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    _layout = std::make_unique<QTextLayout>(_text);
    const double base = _in.style.fontSize.value_or(14);
    const double smallest = base / 2;
    const double scale = _in.userScale > 0 ? _in.userScale : 1.0;

    double size = base * scale;
    if (!layoutAt(size, _layout.get()).fits) {
        int low = int(std::floor(smallest));
        int high = int(std::ceil(base));
        bool fitted = false;
        while (low <= high) {
            const int mid = low + (high - low) / 2;
            if (layoutAt(mid * scale, _layout.get()).fits) {
                fitted = true;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        size = (fitted ? high : high + 1) * scale;
    }
    _pixelSize = size;
    _font = fontFor(_in.style, size);
    const Pass last = layoutAt(size, _layout.get());
    _content = QSizeF(last.width, last.height);

    // Boxes behind coloured segments: the first occurrence of the segment's text in the laid-out text.
    // The shift and the shortening are the design's for the style's own size; a name drawn
    // smaller or larger (fitted, or scaled to the screen) keeps them in proportion, or a
    // shrunk name's box would become a thin band through its letters.
    const bool shifted = shiftsBoxes(_in.style.fontFamily);
    const double proportion = base > 0 ? size / base : 1.0;
    const double topShift = shifted ? 11 * proportion : 0;
    const double heightChange = shifted ? -18 * proportion : 0;
    const QString lower = _text.toLower();
    const int shownLines = _in.lineLimit > 0 ? std::min(_layout->lineCount(), _in.lineLimit) : _layout->lineCount();
    for (const TextItem &item : _in.items) {
        if (!TextItemTypes::isColor(item.type) || item.text.isEmpty())
            continue;
        QString needle = (_in.upperCase ? item.text.toUpper() : item.text).toLower();
        needle.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const qsizetype index = lower.indexOf(needle);
        if (index < 0)
            continue; // the segment's text is not in the laid-out text as such: no box
        const int start = int(index), end = int(index + needle.size());
        const QColor color = ToolsRichText::highlightColor(item.type);
        for (int i = 0; i < shownLines; ++i) {
            const QTextLine line = _layout->lineAt(i);
            const int ls = line.textStart(), le = line.textStart() + line.textLength();
            if (end <= ls || start >= le)
                continue;
            int from = std::max(start, ls), to = std::min(end, le);
            // Blanks at a wrap have no box of their own.
            while (to > from && _text.at(to - 1).isSpace())
                --to;
            while (from < to && _text.at(from).isSpace() && from == ls)
                ++from;
            if (to <= from)
                continue;
            const double x1 = line.cursorToX(from), x2 = line.cursorToX(to);
            const QRectF text(std::min(x1, x2), _top + i * _lineBox, std::abs(x2 - x1), _lineBox);
            const QRectF box(text.left() - 6, text.top() + topShift, text.width() + 12, text.height() + heightChange);
            _boxes.append(HighlightBox{box, text, color});
        }
    }
}

QList<QRectF> FittedNameLayout::lineRects() const
{
    QList<QRectF> out;
    if (!_layout)
        return out;
    const int shown = _in.lineLimit > 0 ? std::min(_layout->lineCount(), _in.lineLimit) : _layout->lineCount();
    for (int i = 0; i < shown; ++i) {
        const QTextLine line = _layout->lineAt(i);
        const double x1 = line.cursorToX(line.textStart());
        out.append(QRectF(x1, _top + i * _lineBox, line.naturalTextWidth(), _lineBox));
    }
    return out;
}

QList<ColouredRun> FittedNameLayout::runs() const
{
    QList<ColouredRun> out;
    if (!_layout)
        return out;
    const int shown = _in.lineLimit > 0 ? std::min(_layout->lineCount(), _in.lineLimit) : _layout->lineCount();
    for (const QTextLayout::FormatRange &range : _formats)
        for (int i = 0; i < shown; ++i) {
            const QTextLine line = _layout->lineAt(i);
            const int from = std::max(range.start, line.textStart());
            const int to = std::min(range.start + range.length, line.textStart() + line.textLength());
            if (to <= from)
                continue;
            const double x1 = line.cursorToX(from), x2 = line.cursorToX(to);
            out.append({QRectF(std::min(x1, x2), _top + i * _lineBox, std::abs(x2 - x1), _lineBox), range.format.foreground().color(),
                        _text.mid(from, to - from)});
        }
    return out;
}

QList<QGlyphRun> FittedNameLayout::glyphRuns() const
{
    QList<QGlyphRun> out;
    if (!_layout)
        return out;
    const int shown = _in.lineLimit > 0 ? std::min(_layout->lineCount(), _in.lineLimit) : _layout->lineCount();
    for (int i = 0; i < shown; ++i)
        out += _layout->lineAt(i).glyphRuns();
    return out;
}

void FittedNameLayout::draw(QPainter *painter, const QPointF &origin) const
{
    if (!_layout)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const HighlightBox &b : _boxes) {
        if (b.color.alpha() == 0)
            continue;
        painter->setBrush(b.color);
        painter->drawRoundedRect(b.rect.translated(origin), 4, 4);
    }
    painter->restore();
    // Only the lines within the limit are drawn.
    const int shown = _in.lineLimit > 0 ? std::min(_layout->lineCount(), _in.lineLimit) : _layout->lineCount();
    if (_in.halo) {
        // The glyphs drawn in the halo's colour a little off in eight directions make a rim round them.
        const double r = haloRadius(_pixelSize);
        painter->save();
        painter->setPen(*_in.halo);
        for (int i = 0; i < shown; ++i)
            for (const QGlyphRun &run : _layout->lineAt(i).glyphRuns())
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        if (dx || dy)
                            painter->drawGlyphRun(origin + QPointF(dx * r, dy * r), run);
        painter->restore();
    }
    painter->save();
    painter->setPen(_in.color);
    // The span colours are the layout's formats.
    for (int i = 0; i < shown; ++i)
        _layout->lineAt(i).draw(painter, origin);
    painter->restore();
}
