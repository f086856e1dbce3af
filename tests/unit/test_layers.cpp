// The layers only depend downwards: ui -> app -> branding -> support. An include
// that runs upwards compiles today and tangles the libraries tomorrow, so it
// fails here with the file and line that carry it. Inside ui, a part of the
// screen includes its own files and the shared folders (shell, design,
// controls), never another part's: shared code belongs to the folder that owns it.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {
// Every quoted include of a layer's sources that names one of the forbidden layers.
QStringList upwardIncludes(const QString &layer, const QStringList &forbidden, const QString &root)
{
    // "app/..." is the layer app; "ui/order/..." is both the layer ui and the folder ui/order.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"(([a-z_]+)(?:/[a-z_]+)?)/"));
    QStringList hits;
    QDirIterator it(root + QLatin1Char('/') + layer, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            const auto match = include.match(line);
            if (match.hasMatch() && (forbidden.contains(match.captured(2)) || forbidden.contains(match.captured(1))))
                hits << QStringLiteral("%1:%2: %3").arg(QDir(root).relativeFilePath(path)).arg(lineNumber).arg(line.trimmed());
        }
    }
    return hits;
}
} // namespace

class TestLayers : public QObject {
    Q_OBJECT
private slots:
    void includesPointDownwards_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QStringList>("forbidden");
        QTest::newRow("support") << "support" << QStringList{"branding", "app", "ui"};
        QTest::newRow("branding") << "branding" << QStringList{"app", "ui"};
        QTest::newRow("app") << "app" << QStringList{"ui"};
        // The parts of the screen, as layer "ui/<part>" and its forbidden "ui/<other part>".
        const QStringList parts{"home", "order", "promo", "loyalty", "recommendation", "service", "debug"};
        for (const QString &part : parts) {
            QStringList others;
            for (const QString &other : parts) {
                // The home screen's model holds the order panel's model (HomeViewModel.order).
                if (other != part && !(part == u"home" && other == u"order"))
                    others << QStringLiteral("ui/") + other;
            }
            QTest::newRow(qPrintable(QStringLiteral("ui/") + part)) << QStringLiteral("ui/") + part << others;
        }
        // The shared folders serve the parts and know none of them.
        QStringList partsOfScreen;
        for (const QString &part : parts)
            partsOfScreen << QStringLiteral("ui/") + part;
        QTest::newRow("ui/design") << "ui/design" << (partsOfScreen + QStringList{"ui/shell", "ui/controls"});
        QTest::newRow("ui/controls") << "ui/controls" << (partsOfScreen + QStringList{"ui/shell"});
    }
    void includesPointDownwards()
    {
        QFETCH(QString, layer);
        QFETCH(QStringList, forbidden);
        const QString root = QStringLiteral(DALVI_SOURCE_DIR "/src");
        QVERIFY2(QDir(root + QLatin1Char('/') + layer).exists(), qPrintable(root));
        const QStringList hits = upwardIncludes(layer, forbidden, root);
        QVERIFY2(hits.isEmpty(), qPrintable(hits.join(QLatin1Char('\n'))));
    }

    // The guard itself: a planted upward include is found.
    void guardFindsAnUpwardInclude()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("support/tools"));
        QFile file(dir.path() + QStringLiteral("/support/tools/planted.h"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#pragma once\n#include \"support/x.h\"\n  #  include \"app/app.h\"\n");
        file.close();
        const QStringList hits = upwardIncludes(QStringLiteral("support"), {QStringLiteral("app")}, dir.path());
        QCOMPARE(hits, QStringList{QStringLiteral("support/tools/planted.h:3: #  include \"app/app.h\"")});
    }

    // ... and so is a part of the screen reaching into another part, while the shared folders pass.
    void guardFindsAnIncludeOfAnotherPart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("ui/promo"));
        QFile file(dir.path() + QStringLiteral("/ui/promo/planted.cpp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#include \"ui/promo/planted.h\"\n#include \"ui/design/view_look.h\"\n#include \"ui/controls/tap_guard.h\"\n"
                   "#include \"ui/loyalty/loyalty_cards_model.h\"\n#include \"app/app.h\"\n");
        file.close();
        const QStringList hits =
            upwardIncludes(QStringLiteral("ui/promo"), {QStringLiteral("ui/loyalty"), QStringLiteral("ui/order")}, dir.path());
        QCOMPARE(hits, QStringList{QStringLiteral("ui/promo/planted.cpp:4: #include \"ui/loyalty/loyalty_cards_model.h\"")});
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "test_layers.moc"
