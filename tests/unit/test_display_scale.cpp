/*
 * Checks how a window's size turns into scale factors, and for which background colours dark icons
 * are chosen. The tests of the service first create a TestEnv, which gives access to the log, then
 * pass DisplayMetrics to init and read back the factors, the log lines or the number of listener
 * calls. init takes a pointer, and null stands for a window that is not there. The colour test
 * calls a static function and needs neither the environment nor the service.
 */
#include <QtTest>

#include "app/services/service_display_scale.h"
#include "support/test_env.h"
#include "ui/design/widget_app_scaffold.h"

class TestDisplayScale : public QObject {
    Q_OBJECT
private slots:
    // A wide window is measured against 1024 x 768: 1920 / 1024 = 1.875 and 1080 / 768 = 1.40625.
    // A narrower one is measured against 768 in both directions, so 1080 x 1080 gives 1.40625
    // twice. The font factor equals the height factor in these rows.
    void designSizeAndFactors_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("wf");
        QTest::addColumn<double>("hf");
        QTest::addColumn<double>("ff");
        QTest::newRow("1920x1080") << 1920.0 << 1080.0 << 1.0 << true << 1.875 << 1.40625 << 1.40625;
        QTest::newRow("1080x1080") << 1080.0 << 1080.0 << 1.0 << false << 1.40625 << 1.40625 << 1.40625;
        QTest::newRow("1000x860") << 1000.0 << 860.0 << 1.0 << false << 1000 / 768.0 << 860 / 768.0 << 860 / 768.0;
        // 960 / 1024 = 0.9375 is half the first row's 1.875, so the pixel ratio of 2 leaves no
        // trace in the factors.
        QTest::newRow("ratio cancels out") << 960.0 << 540.0 << 2.0 << true << 1.875 / 2 << 1.40625 / 2 << 1.40625 / 2;
        // Exactly 4:3 still counts as wide. Measured against the narrow width of 768, the width
        // factor would be 1.333 instead of 1.
        QTest::newRow("4:3 exactly") << 1024.0 << 768.0 << 1.0 << true << 1.0 << 1.0 << 1.0;
    }
    void designSizeAndFactors()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, ratio);
        QFETCH(bool, wide);
        QFETCH(double, wf);
        QFETCH(double, hf);
        QFETCH(double, ff);
        TestEnv env(false);
        ServiceDisplayScale scale;
        int calls = 0;
        scale.addListener([&] { ++calls; });
        const DisplayMetrics m{width, height, ratio};
        scale.init(&m);
        QCOMPARE(scale.isWideScreen(), wide);
        QCOMPARE(scale.widthFactor(), wf);
        QCOMPARE(scale.heightFactor(), hf);
        QCOMPARE(scale.fontFactor(), ff);
        // scaleF goes by the font factor, not the width factor: at 1920 x 1080, 10 becomes
        // 14.0625.
        QCOMPARE(scale.scaleF(10), 10 * ff);
        QCOMPARE(calls, 1);
        QVERIFY(env.logContains(QStringLiteral("[ServiceDisplayScale.init] Display size h[")));
        QVERIFY(env.logContains(QStringLiteral("ScaleFactor in app w[")));
    }

    void logLinesUseRealNumbers()
    {
        TestEnv env(false);
        ServiceDisplayScale scale;
        const DisplayMetrics m{1920, 1080, 1};
        scale.init(&m);
        QVERIFY(env.logContains("Display size h[1080.0] w[1920.0]"));
        QVERIFY(env.logContains("Default size Size(1024.0, 768.0)"));
        QVERIFY(env.logContains("ScaleFactor in app w[1.875] h[1.40625] fs[1.40625]"));
    }

    void unmountedAndDegenerateWindows()
    {
        TestEnv env(false);
        ServiceDisplayScale scale;
        // Without metrics init only reports the error, and the starting state remains: factor 1
        // and a wide screen.
        scale.init(nullptr);
        QVERIFY(env.logContains("Error init context is Null or not mounted"));
        QCOMPARE(scale.widthFactor(), 1.0);
        QVERIFY(scale.isWideScreen());
        // With no height there is no aspect ratio to work out, so the wide default size has to
        // hold for 0 x 0 and for 800 x 0.
        const DisplayMetrics zero{0, 0, 1};
        scale.init(&zero);
        QCOMPARE(scale.defaultSize(), QSizeF(1024, 768));
        const DisplayMetrics flat{800, 0, 1};
        scale.init(&flat);
        QCOMPARE(scale.defaultSize(), QSizeF(1024, 768));
    }

    void listenerRemoval()
    {
        TestEnv env(false);
        ServiceDisplayScale scale;
        int calls = 0;
        const int id = scale.addListener([&] { ++calls; });
        scale.removeListener(id);
        const DisplayMetrics m{800, 600, 1};
        scale.init(&m);
        QCOMPARE(calls, 0);
    }

    // The two greys are neighbours on either side of the threshold, with luminances of about 0.178
    // and 0.181, so even a small shift of it fails one of the rows.
    void brightness_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("darkIcons");
        QTest::newRow("white") << QColor("#ffffff") << true;
        QTest::newRow("#303030") << QColor("#303030") << false;
        QTest::newRow("black") << QColor("#000000") << false;
        // The boundary sits at a luminance of about 0.1791: grey 117 is below, 118 above.
        QTest::newRow("grey 117") << QColor(117, 117, 117) << false;
        QTest::newRow("grey 118") << QColor(118, 118, 118) << true;
    }
    void brightness()
    {
        QFETCH(QColor, color);
        QFETCH(bool, darkIcons);
        QCOMPARE(WidgetAppScaffold::wantsDarkIcons(color), darkIcons);
    }
};

QTEST_GUILESS_MAIN(TestDisplayScale)
#include "test_display_scale.moc"
