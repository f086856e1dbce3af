// A promotion card's label, rendered offscreen at each screen size: its caption's
// glyphs stay inside the box, within its border.
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <memory>

#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/branding_test_env.h"
#include "ui/promo/promo_card_model.h"
#include "ui/shell/view_engine.h"

// A statically linked QML plugin is registered only if the program refers to it, so this macro
// lets the engine find the module's types.
Q_IMPORT_QML_PLUGIN(DalviPlugin)

class TestPromoLabel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        _branding = std::make_unique<BrandingTestEnv>();
        // Registered before anything asks for it: the font factor source below looks this service
        // up, and so does each row before it sets a size.
        _branding->env.reg().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        _branding->setGeneralDesign(Json{{"preset", "modern"}});
        // The styles scale with the screen as the application's do.
        service<ServiceVarnelDesign>().setFontFactorSource([] { return service<ServiceDisplayScale>().fontFactor(); });
        _view = std::make_unique<QQuickView>();
        prepareViewEngine(*_view->engine());
        _view->resize(400, 200);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    }
    void cleanupTestCase()
    {
        // The view goes first, in reverse order of creation, so its engine and items are gone
        // before the services they were set up with.
        _view.reset();
        _branding.reset();
    }

    void captionInsideItsBox_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QSize>("size");
        for (const char *preset : {"basic", "classic", "modern"})
            for (QSize size : {QSize(1920, 1080), QSize(1024, 768), QSize(1080, 1080)})
                QTest::addRow("%s-%dx%d", preset, size.width(), size.height()) << preset << size;
    }
    void captionInsideItsBox()
    {
        QFETCH(QString, preset);
        QFETCH(QSize, size);
        // Only the scale service is told this size; the window stays 400 by 200 in all nine rows.
        // Scale and preset are both set before the component is created.
        const DisplayMetrics metrics{double(size.width()), double(size.height()), 1};
        service<ServiceDisplayScale>().init(&metrics);
        service<ServiceVarnelDesign>().setDesignConfigType(preset);

        QQmlComponent component(_view->engine());
        component.loadUrl(QUrl::fromLocalFile(QStringLiteral(DALVI_SOURCE_DIR "/tests/ui/promo/LabelStage.qml")));
        // The caller owns what create() returns, and it returns null on failure. Destroying the
        // root at the end of the row also takes it out of the shared view.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *stage = qobject_cast<QQuickItem *>(root.get());
        stage->setParentItem(_view->contentItem());
        stage->setSize(_view->size());
        QTRY_VERIFY(!_view->grabWindow().isNull());
        const QImage shot = _view->grabWindow();
        // The picture is for people to look at; the checks below measure item geometry, not
        // pixels.
        QVERIFY(shot.save(QStringLiteral(DALVI_BINARY_DIR "/screens/promo-label-%1-%2x%3.png")
                              .arg(preset).arg(size.width()).arg(size.height())));

        QList<QQuickItem *> labels;
        for (QQuickItem *column : stage->childItems())
            for (QQuickItem *child : column->childItems())
                if (child->objectName() == u"label")
                    labels.append(child);
        // Without this count, a renamed label or a changed nesting would leave the loop below with
        // nothing to check, and the test would pass.
        QCOMPARE(labels.size(), 2);
        for (QQuickItem *label : labels) {
            // value(0) gives null for an empty list, where at(0) would be out of range.
            QQuickItem *caption = label->childItems().value(0);
            QVERIFY(caption);
            const QFontMetricsF metrics(caption->property("font").value<QFont>());
            const double border = label->property("border").value<QObject *>()->property("width").toDouble();
            // The ink of the caption's glyphs (capitals, descenders), in the label's frame.
            const double baseline = caption->y() + caption->property("baselineOffset").toDouble();
            // The rectangle is relative to the baseline, with y growing downwards. With a baseline
            // at 20, ink from -14 to 4 covers 6..24, which fits a box 26 high with border 1, whose
            // limits are 0.5 and 25.5.
            const QRectF ink = metrics.tightBoundingRect(caption->property("text").toString());
            const double top = baseline + ink.top(), bottom = baseline + ink.bottom();
            QVERIFY2(top >= border - 0.5 && bottom <= label->height() - border + 0.5,
                     qPrintable(QStringLiteral("%1: glyphs %2..%3 in a box %4 high, border %5")
                                    .arg(caption->property("text").toString()).arg(top).arg(bottom).arg(label->height()).arg(border)));
        }
    }

private:
    std::unique_ptr<BrandingTestEnv> _branding;
    std::unique_ptr<QQuickView> _view;
};

QTEST_MAIN(TestPromoLabel)
#include "test_promo_label.moc"
