#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QtTest>

#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "ui/design/view_look.h"
#include "ui/promo/widget_promo_name.h"

namespace {
// The name item at a size, laid out for the given preset configuration.
struct NameRig {
    explicit NameRig(const Json &design) { branding.setGeneralDesign(design); }
    WidgetPromoName &lay(const QString &name, int limit, QSizeF space, double userScale = 1)
    {
        item = std::make_unique<WidgetPromoName>();
        item->setLineLimit(limit);
        item->setTextScaleFactor(userScale);
        item->setSize(space + QSizeF(2 * WidgetPromoName::overhang, 0));
        item->setName(name);
        return *item;
    }
    BrandingTestEnv branding;
    std::unique_ptr<WidgetPromoName> item;
};

// Whether the name fits a space at a size: the preset's input scaled so that its base is that size,
// which is the first thing the layout checks.
bool fitsAt(const QString &name, int limit, QSizeF space, double size)
{
    NameLayoutInput in = WidgetPromoName::inputFor(name, limit);
    in.userScale = size / in.style.fontSize.value_or(14);
    in.space = space;
    FittedNameLayout layout;
    layout.update(in);
    return layout.pixelSize() == size;
}

// Where the drawn lines' glyphs reach in the item: each run's own box and every glyph's ink.
QRectF glyphBounds(const WidgetPromoName &item)
{
    QRectF out;
    const QPointF origin(WidgetPromoName::overhang, 0);
    for (const QGlyphRun &run : item.layout().glyphRuns()) {
        out |= run.boundingRect().translated(origin);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            out |= run.rawFont().boundingRect(glyphs[i]).translated(positions[i] + origin);
    }
    return out;
}
} // namespace

class TestPromoName : public QObject {
    Q_OBJECT
private slots:
    void fitting_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QSizeF>("space");
        QTest::addColumn<double>("userScale");
        QTest::addColumn<double>("expected"); // 0: somewhere between half and the base
        QTest::newRow("basic fits at base") << "basic" << "Pizza" << 3 << QSizeF(600, 400) << 1.0 << 60.0;
        QTest::newRow("user scale") << "basic" << "Pizza" << 3 << QSizeF(600, 400) << 1.5 << 90.0;
        QTest::newRow("classic fits at base") << "classic" << "Pizza" << 3 << QSizeF(600, 400) << 1.0 << 70.0;
        QTest::newRow("modern 8 characters") << "modern" << "ABCDEFGH" << 2 << QSizeF(900, 400) << 1.0 << 60.0;
        QTest::newRow("modern 9 characters") << "modern" << "ABCDEFGHI" << 2 << QSizeF(900, 400) << 1.0 << 58.0;
        QTest::newRow("modern counts markup") << "modern" << "@HINT@AB@HINT@" << 2 << QSizeF(900, 400) << 1.0 << 58.0;
        QTest::newRow("very long stops at half")
            << "basic" << QString("Pizza for two and a drink for free every day of the week ").repeated(6) << 3
            << QSizeF(300, 120) << 1.0 << 30.0;
        QTest::newRow("classic stops at half") << "classic" << QString("Very long name ").repeated(20) << 3
                                                   << QSizeF(200, 60) << 1.0 << 35.0;
        QTest::newRow("shrinks to the width") << "basic" << "Pizza for two today" << 1 << QSizeF(300, 400) << 1.0 << 0.0;
        QTest::newRow("shrinks to the height") << "basic" << "Pizza for two today" << 3 << QSizeF(400, 90) << 1.0 << 0.0;
        // Basic's line height is shorter than the font: the first line's capitals must not rise above the item.
        QTest::newRow("basic capitals at 1024x768") << "basic" << "КОМБО ЗА 499 ₽" << 3 << QSizeF(300, 120) << 1.0 << 0.0;
        QTest::newRow("classic capitals") << "classic" << "КОМБО ЗА 499 ₽" << 3 << QSizeF(300, 120) << 1.0 << 0.0;
        QTest::newRow("modern capitals") << "modern" << "КОМБО ЗА 499 ₽" << 2 << QSizeF(300, 90) << 1.0 << 0.0;
    }
    void fitting()
    {
        QFETCH(QString, preset);
        QFETCH(QString, name);
        QFETCH(int, limit);
        QFETCH(QSizeF, space);
        QFETCH(double, userScale);
        QFETCH(double, expected);
        NameRig rig(Json{{"preset", preset.toStdString()}});
        const WidgetPromoName &item = rig.lay(name, limit, space, userScale);
        const FittedNameLayout &layout = item.layout();
        if (expected > 0) {
            QCOMPARE(item.fittedPixelSize(), expected);
        } else {
            // The largest integer size that fits: it fits, one more does not.
            const double size = item.fittedPixelSize();
            const double base = WidgetPromoName::inputFor(name, limit).style.fontSize.value_or(14);
            QVERIFY(size >= std::floor(base / 2) && size < base);
            QCOMPARE(size, std::floor(size));
            QVERIFY(fitsAt(name, limit, space, size));
            QVERIFY(!fitsAt(name, limit, space, size + 1));
        }
        // What was measured is what is drawn: the laid-out lines sit inside the space unless the floor was hit.
        QVERIFY(layout.lineCount() >= 1);
        if (expected != 30.0 && expected != 35.0) {
            QVERIFY(layout.contentSize().width() <= space.width() + 0.01);
            QVERIFY(layout.contentSize().height() <= space.height() + 0.01);
            // The whole drawn glyph run lies inside the item, which clips what it paints.
            const QRectF glyphs = glyphBounds(item);
            const QRectF bounds(0, 0, item.width(), item.height());
            QVERIFY2(bounds.adjusted(-0.01, -0.01, 0.01, 0.01).contains(glyphs),
                     qPrintable(QStringLiteral("glyphs %1,%2 %3x%4 in %5x%6")
                                    .arg(glyphs.x()).arg(glyphs.y()).arg(glyphs.width()).arg(glyphs.height())
                                    .arg(bounds.width()).arg(bounds.height())));
        }
        QCOMPARE(layout.font().pixelSize(), int(std::lround(item.fittedPixelSize())));
        // One pass at the base, then at most a binary search over the sizes down to half, then the drawn one.
        QVERIFY(layout.layoutPasses() >= 2 && layout.layoutPasses() <= 2 + 7);
    }

    void boxes_data()
    {
        QTest::addColumn<QString>("family"); // "" keeps the preset's own
        QTest::addColumn<QString>("preset");
        QTest::addColumn<double>("topShift");
        QTest::addColumn<double>("heightChange");
        QTest::newRow("Pragmatica") << "" << "basic" << 11.0 << -18.0;
        QTest::newRow("Helsa Display") << "" << "classic" << 11.0 << -18.0;
        QTest::newRow("other family") << "Roboto" << "basic" << 0.0 << 0.0;
    }
    void boxes()
    {
        QFETCH(QString, family);
        QFETCH(QString, preset);
        QFETCH(double, topShift);
        QFETCH(double, heightChange);
        Json design{{"preset", preset.toStdString()}};
        if (!family.isEmpty())
            design["font_styles"] = Json{{"basic", {{"font_family", family.toStdString()}, {"size", 60}, {"height", 1.0}}}};
        NameRig rig(design);
        const WidgetPromoName &item = rig.lay("Big @GENERAL@sale@GENERAL@ today", 3, QSizeF(900, 400));
        const FittedNameLayout &layout = item.layout();
        QCOMPARE(layout.pixelSize(), preset == "classic" ? 70.0 : 60.0); // drawn at the style's own size
        QCOMPARE(layout.boxes().size(), 1);
        const HighlightBox box = layout.boxes().first();
        // The segment's laid-out box: where "SALE" stands in the line, as wide as its advance.
        const QFontMetricsF metrics(layout.font());
        const QRectF line = layout.lineRects().first();
        QVERIFY(qAbs(box.text.width() - metrics.horizontalAdvance("SALE")) < 1.5);
        QVERIFY(qAbs(box.text.left() - (line.left() + metrics.horizontalAdvance("BIG "))) < 1.5);
        QCOMPARE(box.text.top(), line.top());
        QCOMPARE(box.text.height(), line.height());
        // The painted box around it.
        QCOMPARE(box.rect.left(), box.text.left() - 6);
        QCOMPARE(box.rect.width(), box.text.width() + 12);
        QCOMPARE(box.rect.top(), box.text.top() + topShift);
        QCOMPARE(box.rect.height(), box.text.height() + heightChange);
        QCOMPARE(box.color, ToolsRichText::highlightColor(TextItemType::general));
    }

    // A highlighted segment reads on its own box in every preset and theme; the rest keeps the name's colour.
    void highlightedTextStandsOutOnItsBox_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        for (const char *preset : {"basic", "classic", "modern"})
            for (const char *theme : {"light", "dark"})
                QTest::addRow("%s %s", preset, theme) << preset << theme;
    }
    void highlightedTextStandsOutOnItsBox()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        NameRig rig(Json{{"preset", preset.toStdString()}, {"color_theme", theme.toStdString()}});
        const WidgetPromoName &item = rig.lay("Big @GENERAL@sale@GENERAL@ today", 3, QSizeF(900, 400));
        const FittedNameLayout &layout = item.layout();
        const NameLayoutInput in = WidgetPromoName::inputFor("Big @GENERAL@sale@GENERAL@ today", 3);
        QCOMPARE(layout.boxes().size(), 1);
        const HighlightBox box = layout.boxes().first();
        bool boxed = false;
        for (const ColouredRun &run : layout.runs()) {
            if (box.text.contains(run.rect.center())) {
                boxed = true;
                const double ratio = ViewLook::contrastRatio(run.color, box.color);
                QVERIFY2(ratio >= ViewLook::minimumContrast,
                         qPrintable(QStringLiteral("%1 on %2, contrast %3").arg(run.color.name(), box.color.name()).arg(ratio)));
            } else {
                QCOMPARE(run.color, in.color);
            }
        }
        QVERIFY(boxed);
    }

    // Basic draws the name on the bare picture and modern's tone fades out under it: a rim that stands out
    // from every run's colour keeps it readable on any picture; classic's tone covers its card.
    void nameOnThePictureHasARim_data() { highlightedTextStandsOutOnItsBox_data(); }
    void nameOnThePictureHasARim()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        NameRig rig(Json{{"preset", preset.toStdString()}, {"color_theme", theme.toStdString()}});
        const QString name = "!code!MORS2!code! Big sale";
        const NameLayoutInput in = WidgetPromoName::inputFor(name, 3);
        QCOMPARE(in.halo.has_value(), preset != "classic");
        if (!in.halo)
            return;
        const WidgetPromoName &item = rig.lay(name, 3, QSizeF(900, 400));
        QVERIFY(item.layout().runs().size() >= 2); // the code and the rest
        for (const ColouredRun &run : item.layout().runs()) {
            const double ratio = ViewLook::contrastRatio(run.color, *in.halo);
            QVERIFY2(ratio >= ViewLook::minimumContrast,
                     qPrintable(QStringLiteral("%1: %2 on %3, contrast %4").arg(run.text, run.color.name(), in.halo->name()).arg(ratio)));
        }
    }

    // A name shrunk to fit keeps the box's shift and shortening in proportion to its size.
    void shrunkNameKeepsItsBoxInProportion()
    {
        NameRig rig(Json{{"preset", "basic"}});
        const WidgetPromoName &item = rig.lay("Big @GENERAL@sale@GENERAL@ today and every day of the week", 1, QSizeF(700, 400));
        const FittedNameLayout &layout = item.layout();
        QVERIFY(layout.pixelSize() < 60);
        QCOMPARE(layout.boxes().size(), 1);
        const HighlightBox box = layout.boxes().first();
        const double proportion = layout.pixelSize() / 60.0;
        QVERIFY(qAbs(box.rect.top() - (box.text.top() + 11 * proportion)) < 1e-6);
        QVERIFY(qAbs(box.rect.height() - (box.text.height() - 18 * proportion)) < 1e-6);
    }

    void earlierOccurrenceIsHighlighted()
    {
        NameRig rig(Json{{"preset", "basic"}});
        const WidgetPromoName &item = rig.lay("sale on @GENERAL@sale@GENERAL@", 3, QSizeF(900, 400));
        const FittedNameLayout &layout = item.layout();
        QCOMPARE(layout.boxes().size(), 1);
        // Left-aligned in basic: the first word starts the line.
        QVERIFY(qAbs(layout.boxes().first().text.left() - layout.lineRects().first().left()) < 0.5);
    }

    void segmentAcrossLinesGetsABoxPerLine()
    {
        NameRig rig(Json{{"preset", "basic"}});
        const WidgetPromoName &item = rig.lay("@SECONDARY@two\\nlines@SECONDARY@", 3, QSizeF(900, 400));
        const FittedNameLayout &layout = item.layout();
        QCOMPARE(layout.lineCount(), 2);
        QCOMPARE(layout.boxes().size(), 2);
        QVERIFY(layout.boxes()[1].text.top() > layout.boxes()[0].text.top());
    }

    void transparentSlotStillLaysOut()
    {
        // A tag the preset has no colour for: the box is there but invisible.
        NameRig rig(Json{{"preset", "modern"}});
        const WidgetPromoName &item = rig.lay("@HINT@x@HINT@", 2, QSizeF(900, 400));
        QCOMPARE(item.layout().boxes().size(), 1);
        QCOMPARE(item.layout().boxes().first().color.alpha(), 0);
    }

    void emptyNameDrawsNothing()
    {
        NameRig rig(Json{{"preset", "basic"}});
        const WidgetPromoName &item = rig.lay("", 3, QSizeF(400, 200));
        QCOMPARE(item.contentHeight() <= 60.0, true);
        QVERIFY(item.layout().boxes().isEmpty());
    }

    void designChangeRestyles()
    {
        NameRig rig(Json{{"preset", "basic"}});
        WidgetPromoName &item = rig.lay("Pizza", 3, QSizeF(600, 400));
        QCOMPARE(item.fittedPixelSize(), 60.0);
        service<ServiceVarnelDesign>().setDesignConfigType(QStringLiteral("classic"));
        QCOMPARE(item.fittedPixelSize(), 70.0);
    }
};

QTEST_MAIN(TestPromoName)
#include "test_promo_name.moc"
