/*
 * Turns small JSON specs into PNG bytes, drawing everything with QPainter so that no image assets
 * are needed. For each named spec, renderAll calls render, which paints a background gradient,
 * splits the canvas into a picture box and a text box, hands the picture box to drawDish and then
 * fits the title and subtitle into the rest. The drawing helpers size nearly everything as
 * fractions of the rectangle they get, so they work at different canvas sizes. They share one
 * painter and inherit its pen and brush from each other, which makes the order of calls matter.
 * Scattered details come from generators with fixed seeds, not from fresh randomness. Text needs a
 * QGuiApplication to exist first.
 */
#include "picture_factory.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace {
using Json = nlohmann::ordered_json;

// The fallback covers a list that is no array, is too short or holds a non-string at i. Only the
// type is checked: a string QColor cannot parse gives an invalid colour, not the fallback.
QColor colorAt(const Json &list, size_t i, const char *fallback)
{
    if (list.is_array() && list.size() > i && list[i].is_string())
        return QColor(QString::fromStdString(list[i].get<std::string>()));
    return QColor(QLatin1String(fallback));
}

// A missing key and a value of another type both give an empty string, which the callers treat as
// "not given".
QString text(const Json &spec, const char *key)
{
    const auto it = spec.find(key);
    return it != spec.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A plate seen from above: rim, well and a soft shadow.
void plate(QPainter &p, const QRectF &r)
{
    // Painted from back to front: the shadow, shifted right and down, then the rim over it, then
    // the well.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(r.translated(r.width() * 0.03, r.height() * 0.05));
    QRadialGradient rim(r.center(), r.width() / 2);
    rim.setColorAt(0.0, QColor(0xfb, 0xfb, 0xf8));
    rim.setColorAt(0.85, QColor(0xef, 0xee, 0xe8));
    rim.setColorAt(1.0, QColor(0xd8, 0xd6, 0xcf));
    p.setBrush(rim);
    p.drawEllipse(r);
    p.setBrush(QColor(0xf6, 0xf5, 0xf0));
    p.setPen(QPen(QColor(0xdc, 0xda, 0xd2), r.width() * 0.01));
    p.drawEllipse(r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.15));
    // Callers rely on this: herbs, salad and others draw without setting a pen, and would get the
    // well's outline around every piece.
    p.setPen(Qt::NoPen);
}

void herbs(QPainter &p, const QRectF &area, int count, quint32 seed)
{
    // A fixed seed restarts the same sequence on each call, so the pieces do not jump between
    // renders.
    QRandomGenerator rng(seed);
    p.setBrush(QColor(0x3f, 0x8f, 0x3a));
    for (int i = 0; i < count; ++i) {
        // The square root spreads points evenly over the disc. A random value of 0.25 maps to half
        // the radius, so a quarter of the points fall in the inner half, which is a quarter of the
        // area. Without it they would crowd at the centre.
        const double a = rng.bounded(2 * M_PI), d = std::sqrt(rng.generateDouble()) * area.width() / 2;
        const QPointF c = area.center() + QPointF(std::cos(a) * d, std::sin(a) * d);
        p.drawEllipse(c, area.width() * 0.012, area.width() * 0.02);
    }
}

void pelmeni(QPainter &p, const QRectF &r)
{
    plate(p, r);
    const QRectF well = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    QRandomGenerator rng(7);
    for (int i = 0; i < 11; ++i) {
        // Eleven directions about 0.57 rad apart, each turned by less than 0.3 rad, so the pieces
        // look irregular but never swap places around the plate.
        const double a = i * 2 * M_PI / 11 + rng.generateDouble() * 0.3;
        // Odd pieces go to an outer ring and even ones to an inner ring, giving five outside and
        // six inside.
        const double d = (i % 2 ? 0.32 : 0.12) * well.width();
        const QPointF c = well.center() + QPointF(std::cos(a) * d, std::sin(a) * d);
        const double s = well.width() * 0.13;
        QPainterPath dumpling;
        // Two curves between the same end points form the shape. A quadratic curve reaches halfway
        // to its control point, so the top rises 0.7 s above the ends and the bottom sags only
        // 0.25 s.
        dumpling.moveTo(c + QPointF(-s, 0));
        dumpling.quadTo(c + QPointF(0, -s * 1.4), c + QPointF(s, 0));
        dumpling.quadTo(c + QPointF(0, s * 0.5), c + QPointF(-s, 0));
        p.setBrush(QColor(0xf3, 0xe6, 0xc8));
        p.setPen(QPen(QColor(0xc9, 0xb2, 0x86), s * 0.08));
        p.drawPath(dumpling);
    }
    // Drops the dumplings' outline, which the sauce and the herbs would otherwise inherit.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfd, 0xfb, 0xf3));
    p.drawEllipse(well.center() + QPointF(well.width() * 0.3, -well.height() * 0.28), well.width() * 0.12, well.width() * 0.09);
    herbs(p, well, 40, 3);
}

void borscht(QPainter &p, const QRectF &r)
{
    plate(p, r);
    const QRectF soup = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    QRadialGradient g(soup.center(), soup.width() / 2);
    g.setColorAt(0, QColor(0xb3, 0x1b, 0x2a));
    g.setColorAt(1, QColor(0x7c, 0x10, 0x1c));
    p.setBrush(g);
    p.drawEllipse(soup);
    QRandomGenerator rng(11);
    p.setBrush(QColor(0xd9, 0x5b, 0x2b));
    for (int i = 0; i < 14; ++i) {
        // Offsets stay within 35% of the soup's width and height from its centre. The point is the
        // strip's top left corner, not its middle.
        const QPointF c = soup.center() + QPointF((rng.generateDouble() - 0.5) * soup.width() * 0.7, (rng.generateDouble() - 0.5) * soup.height() * 0.7);
        p.drawRoundedRect(QRectF(c, QSizeF(soup.width() * 0.09, soup.width() * 0.025)), 3, 3);
    }
    p.setBrush(QColor(0xfb, 0xf8, 0xf0));
    // Painted after the strips so that it covers those in the middle; the herbs then go on top of
    // both.
    p.drawEllipse(soup.center(), soup.width() * 0.16, soup.width() * 0.13);
    herbs(p, soup, 30, 5);
}

void bliny(QPainter &p, const QRectF &r)
{
    plate(p, r);
    const QRectF well = r.adjusted(r.width() * 0.2, r.height() * 0.25, -r.width() * 0.2, -r.height() * 0.15);
    for (int i = 0; i < 5; ++i) {
        // Each layer sits 5% of the well's height above the one before and is painted over it,
        // leaving a rim of the lower ones visible at the front.
        const QRectF b = well.translated(0, -i * well.height() * 0.05).adjusted(0, well.height() * 0.1, 0, -well.height() * 0.1);
        QRadialGradient g(b.center(), b.width() / 2);
        g.setColorAt(0, QColor(0xf2, 0xc0, 0x62));
        g.setColorAt(1, QColor(0xc8, 0x85, 0x2c));
        p.setBrush(g);
        p.setPen(QPen(QColor(0xa8, 0x6a, 0x22), 1.5));
        p.drawEllipse(b);
    }
    p.setPen(Qt::NoPen);
    QRandomGenerator rng(13);
    // Matches the centre of the top layer: the last one has i = 4, and 4 * 0.05 = 0.2 of the
    // well's height.
    const QPointF top = well.center() - QPointF(0, well.height() * 0.2);
    for (int i = 0; i < 60; ++i) {
        const double a = rng.bounded(2 * M_PI), d = std::sqrt(rng.generateDouble()) * well.width() * 0.16;
        // Every fifth grain gets the lighter colour, 12 of the 60. The factor 0.6 below flattens
        // the heap to suit the slanted view.
        p.setBrush(i % 5 ? QColor(0xe2, 0x40, 0x1f) : QColor(0xf7, 0x7a, 0x4a));
        p.drawEllipse(top + QPointF(std::cos(a) * d, std::sin(a) * d * 0.6), well.width() * 0.018, well.width() * 0.018);
    }
}

void salad(QPainter &p, const QRectF &r)
{
    plate(p, r);
    const QRectF well = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    QRandomGenerator rng(17);
    const QColor colors[] = {QColor(0x6a, 0xa8, 0x3c), QColor(0xd8, 0x3a, 0x2e), QColor(0xf0, 0xc4, 0x3a), QColor(0x8c, 0xc6, 0x5a),
                             QColor(0xf5, 0xf1, 0xe4)};
    for (int i = 0; i < 70; ++i) {
        // Centres reach 45% of the well's width and a piece is 5% wide on each side, so the
        // outermost ones just touch the well's edge.
        const double a = rng.bounded(2 * M_PI), d = std::sqrt(rng.generateDouble()) * well.width() * 0.45;
        p.setBrush(colors[i % 5]);
        p.drawEllipse(well.center() + QPointF(std::cos(a) * d, std::sin(a) * d), well.width() * 0.05, well.width() * 0.04);
    }
}

void mors(QPainter &p, const QRectF &r)
{
    // No plate here, so this function sets its own pen. The glass takes the middle 40% of the
    // width and 80% of the height.
    const QRectF g(r.center().x() - r.width() * 0.2, r.top() + r.height() * 0.1, r.width() * 0.4, r.height() * 0.8);
    QPainterPath glass;
    glass.moveTo(g.topLeft());
    glass.lineTo(g.topRight());
    // Each side moves in by 10% of the glass width, so the base is 80% as wide as the top.
    glass.lineTo(g.right() - g.width() * 0.1, g.bottom());
    glass.lineTo(g.left() + g.width() * 0.1, g.bottom());
    glass.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawPath(glass.translated(g.width() * 0.08, g.height() * 0.03));
    QLinearGradient drink(g.topLeft(), g.topRight());
    drink.setColorAt(0, QColor(0x8e, 0x0f, 0x2a));
    drink.setColorAt(0.5, QColor(0xc7, 0x2a, 0x48));
    drink.setColorAt(1, QColor(0x7a, 0x0b, 0x22));
    p.setBrush(drink);
    p.drawPath(glass);
    p.setBrush(QColor(255, 255, 255, 70));
    // The highlight starts 15% in from the left, past the 10% by which the wall leans in, so it
    // stays inside the glass down to its lower end.
    p.drawRect(QRectF(g.left() + g.width() * 0.15, g.top() + g.height() * 0.05, g.width() * 0.08, g.height() * 0.85));
    QRandomGenerator rng(19);
    for (int i = 0; i < 9; ++i) {
        p.setBrush(QColor(0xd0, 0x1f, 0x3c));
        // Centres lie between 20% and 80% of the width with a radius of 7%, which keeps the
        // berries between the walls near the rim.
        p.drawEllipse(QPointF(g.left() + g.width() * (0.2 + 0.6 * rng.generateDouble()), g.top() + g.height() * 0.05),
                      g.width() * 0.07, g.width() * 0.07);
    }
    p.setBrush(QColor(0x3f, 0x8f, 0x3a));
    p.drawEllipse(QPointF(g.right() - g.width() * 0.15, g.top()), g.width() * 0.14, g.width() * 0.06);
}

void tea(QPainter &p, const QRectF &r)
{
    const QRectF saucer = r.adjusted(r.width() * 0.08, r.height() * 0.45, -r.width() * 0.08, -r.height() * 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf1, 0xef, 0xe9));
    p.drawEllipse(saucer);
    const QRectF cup = r.adjusted(r.width() * 0.22, r.height() * 0.15, -r.width() * 0.22, -r.height() * 0.25);
    p.setBrush(QColor(0xfa, 0xfa, 0xf7));
    p.drawEllipse(cup);
    p.setPen(QPen(QColor(0xfa, 0xfa, 0xf7), r.width() * 0.05));
    p.setBrush(Qt::NoBrush);
    // The handle is an unfilled ring drawn with a thick pen. Its left side lies at 0.75 of the
    // width, inside the cup's edge at 0.78, so the two join without a gap.
    p.drawEllipse(QPointF(cup.right() + r.width() * 0.04, cup.center().y()), r.width() * 0.07, r.width() * 0.09);
    p.setPen(Qt::NoPen);
    QRadialGradient t(cup.center(), cup.width() / 2);
    t.setColorAt(0, QColor(0xc2, 0x6a, 0x12));
    t.setColorAt(1, QColor(0x7a, 0x36, 0x08));
    p.setBrush(t);
    p.drawEllipse(cup.adjusted(cup.width() * 0.08, cup.height() * 0.08, -cup.width() * 0.08, -cup.height() * 0.08));
    p.setBrush(QColor(0xf4, 0xe0, 0x5a));
    p.drawEllipse(cup.center() + QPointF(cup.width() * 0.12, -cup.height() * 0.1), cup.width() * 0.12, cup.width() * 0.12);
}

void syrniki(QPainter &p, const QRectF &r)
{
    plate(p, r);
    const QRectF well = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    // Offsets from the well's centre as fractions of its size, not pixels.
    const QPointF centres[] = {{-0.18, -0.15}, {0.2, -0.12}, {0.0, 0.2}};
    for (const QPointF &o : centres) {
        const QPointF c = well.center() + QPointF(o.x() * well.width(), o.y() * well.height());
        // The gradient radius equals the ellipse radius below, which puts the darkest stop exactly
        // on the rim.
        QRadialGradient g(c, well.width() * 0.2);
        g.setColorAt(0, QColor(0xf0, 0xb8, 0x5c));
        g.setColorAt(0.8, QColor(0xc8, 0x7a, 0x2a));
        g.setColorAt(1, QColor(0xa0, 0x5a, 0x1c));
        p.setBrush(g);
        p.drawEllipse(c, well.width() * 0.2, well.width() * 0.2);
    }
    p.setBrush(QColor(0xfd, 0xfb, 0xf3));
    p.drawEllipse(well.center() + QPointF(well.width() * 0.3, well.height() * 0.25), well.width() * 0.1, well.width() * 0.08);
    p.setBrush(QColor(0xb0, 0x1e, 0x3a));
    p.drawEllipse(well.center() + QPointF(-well.width() * 0.3, well.height() * 0.25), well.width() * 0.08, well.width() * 0.07);
}

void pie(QPainter &p, const QRectF &r)
{
    plate(p, r);
    const QRectF well = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    QPainterPath slice;
    slice.moveTo(well.center() + QPointF(0, well.height() * 0.3));
    // The angles are a start of 60 degrees and a sweep of 60, counter-clockwise from three
    // o'clock, so the crust runs from 60 to 120, evenly about the top. arcTo joins the tip to the
    // arc's start with a line, and closeSubpath draws the other side.
    slice.arcTo(well.adjusted(-well.width() * 0.05, -well.height() * 0.3, well.width() * 0.05, well.height() * 0.1), 60, 60);
    slice.closeSubpath();
    QLinearGradient g(well.topLeft(), well.bottomLeft());
    g.setColorAt(0, QColor(0xd8, 0x8a, 0x30));
    g.setColorAt(1, QColor(0xf2, 0xc6, 0x74));
    p.setBrush(g);
    p.setPen(QPen(QColor(0xa4, 0x5e, 0x18), 2));
    p.drawPath(slice);
    p.setPen(Qt::NoPen);
}

void avatar(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf3, 0xd2, 0xb5));
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.38), r.width() * 0.2, r.width() * 0.22);
    p.setBrush(QColor(0x6b, 0x3f, 0x22));
    QPainterPath hair;
    hair.addEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.32), r.width() * 0.23, r.width() * 0.2);
    QPainterPath face;
    face.addEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.43), r.width() * 0.2, r.width() * 0.2);
    // The face circle sits lower than the hair ellipse, so subtracting it leaves a cap over the
    // top of the head.
    p.drawPath(hair.subtracted(face));
    p.setBrush(QColor(0x2f, 0x5d, 0x8a));
    // Centred below the box so that only shoulders show. Without a title the box ends at 90% of
    // the image height, which puts the centre at 98%, and the image edge cuts off nearly all of
    // the lower half.
    p.drawEllipse(QPointF(r.center().x(), r.bottom() + r.height() * 0.1), r.width() * 0.4, r.height() * 0.35);
}

void logo(QPainter &p, const QRectF &r, const QString &letters)
{
    p.setPen(QPen(QColor(0xf6, 0xe7, 0xc1), r.width() * 0.03));
    p.setBrush(QColor(0x8b, 0x1e, 0x1e));
    p.drawEllipse(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1));
    QFont f(QStringLiteral("Roboto"));
    f.setBold(true);
    // Set in pixels from the box height, so the letters keep their proportion to the badge at
    // different image sizes.
    f.setPixelSize(int(r.height() * 0.28));
    p.setFont(f);
    p.setPen(QColor(0xf6, 0xe7, 0xc1));
    p.drawText(r, Qt::AlignCenter, letters);
}

// An unknown name still gives an empty plate, so a new dish in a scenario shows something, while
// an empty name draws nothing. The spec is passed along only for the logo's letters.
void drawDish(QPainter &p, const QString &dish, const QRectF &r, const Json &spec)
{
    if (dish == QLatin1String("pelmeni"))
        pelmeni(p, r);
    else if (dish == QLatin1String("borscht"))
        borscht(p, r);
    else if (dish == QLatin1String("bliny"))
        bliny(p, r);
    else if (dish == QLatin1String("salad"))
        salad(p, r);
    else if (dish == QLatin1String("mors"))
        mors(p, r);
    else if (dish == QLatin1String("tea"))
        tea(p, r);
    else if (dish == QLatin1String("syrniki"))
        syrniki(p, r);
    else if (dish == QLatin1String("pie"))
        pie(p, r);
    else if (dish == QLatin1String("avatar"))
        avatar(p, r);
    else if (dish == QLatin1String("logo"))
        logo(p, r, text(spec, "letters"));
    else if (!dish.isEmpty())
        plate(p, r);
}
} // namespace

QByteArray PictureFactory::render(const Json &spec)
{
    int width = 600, height = 600;
    // Anything but a two-element array keeps 600 by 600. Each side is clamped on its own, so
    // [4000, 10] becomes 2048 by 16 and the proportions may change.
    if (const auto it = spec.find("size"); it != spec.end() && it->is_array() && it->size() == 2) {
        width = std::clamp((*it)[0].get<int>(), 16, 2048);
        height = std::clamp((*it)[1].get<int>(), 16, 2048);
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Json background = spec.value("background", Json::array());
    QLinearGradient bg(0, 0, width, height);
    bg.setColorAt(0, colorAt(background, 0, "#f4efe6"));
    bg.setColorAt(1, colorAt(background, 1, "#e2d6c2"));
    // A new QImage holds undefined pixels, so the whole area has to be filled before anything else
    // is drawn.
    p.fillRect(image.rect(), bg);

    const QString title = text(spec, "title"), subtitle = text(spec, "subtitle"), dish = text(spec, "dish");
    const bool wide = width > height * 1.2;
    QRectF dishBox, textBox;
    // Without text the picture takes the middle 80%, and textBox stays null, which is what skips
    // the text block below.
    if (title.isEmpty() && subtitle.isEmpty()) {
        dishBox = QRectF(width * 0.1, height * 0.1, width * 0.8, height * 0.8);
    } else if (wide) {
        // Picture on the right, text on the left. For 1000 by 400 the side is min(320, 450) = 320,
        // the picture starts at x = 620 and the text runs from 70 to 580, leaving a gap of 40.
        const double side = std::min(height * 0.8, width * 0.45);
        dishBox = QRectF(width - side - width * 0.06, (height - side) / 2, side, side);
        textBox = QRectF(width * 0.07, height * 0.1, width - side - width * 0.17, height * 0.8);
    } else {
        // Picture above, text below. For 600 by 600 the side is min(420, 360) = 360, the picture
        // spans y = 36 to 396 and the text gets the next 180, leaving 24 at the bottom.
        const double side = std::min(width * 0.7, height * 0.6);
        dishBox = QRectF((width - side) / 2, height * 0.06, side, side);
        textBox = QRectF(width * 0.08, height * 0.06 + side, width * 0.84, height * 0.94 - side - height * 0.04);
    }
    drawDish(p, dish, dishBox, spec);

    if (!textBox.isNull()) {
        const QColor ink = colorAt(spec.value("ink", Json::array()), 0, "#fffaf0");
        QFont big(QStringLiteral("Roboto"));
        big.setBold(true);
        big.setPixelSize(int(std::min(width, height) * (wide ? 0.09 : 0.075)));
        QFont small(QStringLiteral("Roboto"));
        small.setPixelSize(int(big.pixelSize() * 0.5));
        // Shrink the title until it fits the width, then centre title and subtitle as one block.
        const int flags = (wide ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::TextWordWrap;
        QRectF titleRect, subtitleRect;
        for (int guard = 0; guard < 20; ++guard) {
            titleRect = QFontMetricsF(big).boundingRect(textBox, flags, title);
            // Lines already wrap at word boundaries, so the width is exceeded mainly when one word
            // is too long. Only the width is tested. Sizes of 12 pixels or less are accepted as
            // they are, and the counter bounds the loop in any case.
            if (titleRect.width() <= textBox.width() + 0.5 || big.pixelSize() <= 12)
                break;
            big.setPixelSize(int(big.pixelSize() * 0.9));
        }
        // Taken from the title's final size so the two stay in proportion, but never under 10: a
        // 45 pixel title gives 22, a 17 pixel one gives 10.
        small.setPixelSize(std::max(10, int(big.pixelSize() * 0.5)));
        if (!subtitle.isEmpty())
            subtitleRect = QFontMetricsF(small).boundingRect(textBox, flags, subtitle);
        const double gap = subtitle.isEmpty() ? 0 : small.pixelSize() * 0.8;
        const double blockHeight = titleRect.height() + gap + subtitleRect.height();
        // Only the wide layout centres the block vertically; the other starts at the top of the
        // box, right under the picture. The max keeps a block taller than the box from starting
        // above it.
        const double top = wide ? textBox.top() + std::max(0.0, (textBox.height() - blockHeight) / 2) : textBox.top();
        p.setPen(ink);
        p.setFont(big);
        // Uses the same width, font and flags as the measurement, so lines break where they did
        // when the height was computed.
        p.drawText(QRectF(textBox.left(), top, textBox.width(), titleRect.height()), flags, title);
        if (!subtitle.isEmpty()) {
            p.setFont(small);
            p.drawText(QRectF(textBox.left(), top + titleRect.height() + gap, textBox.width(), subtitleRect.height()), flags, subtitle);
        }
    }
    // Painting must be finished before the image is read for encoding.
    p.end();

    QByteArray png;
    // The buffer writes straight into png, which is declared first so that it outlives the buffer.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Keys are the spec names plus ".png", so "tea" is found as "tea.png". A value that is not an
// object, such as null, gives an empty map, not an error.
QHash<QString, QByteArray> PictureFactory::renderAll(const Json &pictures)
{
    QHash<QString, QByteArray> out;
    if (!pictures.is_object())
        return out;
    for (const auto &[name, spec] : pictures.items())
        out.insert(QString::fromStdString(name) + QStringLiteral(".png"), render(spec));
    return out;
}
