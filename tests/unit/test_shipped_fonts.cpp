// The faces an installation ships beside the executable, where the system has
// none (Windows): every font file of the folder is registered, nothing else.
#include <QtTest>

#include <QFontDatabase>
#include <QTemporaryDir>

#include "ui/shell/display_application.h"

class TestShippedFonts : public QObject {
    Q_OBJECT
private slots:
    void registersTheFontFilesOfTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf"),
                            dir.filePath(QStringLiteral("RobotoCondensed-Bold.ttf"))));
        // A damaged download and the licence beside the faces are not faces.
        QFile broken(dir.filePath(QStringLiteral("Broken.ttf")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a font");
        broken.close();
        QFile licence(dir.filePath(QStringLiteral("LICENSE-Roboto.txt")));
        QVERIFY(licence.open(QIODevice::WriteOnly));
        licence.write("Apache License 2.0");
        licence.close();

        QCOMPARE(DisplayApplication::registerFonts(dir.path()), 1);
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Roboto Condensed")));
    }

    void aMissingFolderRegistersNothing()
    {
        QCOMPARE(DisplayApplication::registerFonts(QStringLiteral("/nonexistent/fonts")), 0);
    }
};

QTEST_MAIN(TestShippedFonts)
#include "test_shipped_fonts.moc"
