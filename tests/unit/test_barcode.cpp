#define ZX_USE_UTF8
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <ZXing/ReadBarcode.h>

#include "support/test_env.h"
#include "ui/controls/barcode_generator.h"
#include "ui/controls/widget_barcode.h"

namespace {
// Reads a symbol back with a decoder we did not write.
struct Decoded {
    // Both strings stay empty when nothing could be read, which is how readBack recognises a
    // failed scan.
    QString text;
    QString format;
};

Decoded decode(const QImage &picture)
{
    // A quiet margin around the square, as a scanner sees it on the card.
    QImage framed(picture.width() + 80, picture.height() + 80, QImage::Format_Grayscale8);
    // A new QImage has undefined pixels, so the margin of 40 on each side must be filled before
    // the picture is drawn into it.
    framed.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are handed to the reader.
        QPainter p(&framed);
        p.drawImage(40, 40, picture);
    }
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    // The first pass accepts an EAN or UPC symbol only together with its add-on. Ignoring add-ons
    // from the start would return the 13 main digits and silently lose the "12" after them.
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
    // The view only points into framed, so the image must outlive both reads. The row stride is
    // passed because QImage pads rows to four bytes: a width of 681 takes 684 bytes.
    ZXing::ImageView view(framed.constBits(), framed.width(), framed.height(), ZXing::ImageFormat::Lum,
                          int(framed.bytesPerLine()));
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        // The second pass picks up EAN and UPC symbols that have no add-on, which the first pass
        // turns down.
        hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
        result = ZXing::ReadBarcode(view, hints);
    }
    if (!result.isValid())
        return {};
    return {QString::fromStdString(result.text()), QString::fromStdString(ZXing::ToString(result.format()))};
}

// Leaves a PNG under the build directory for looking at by eye. The returned path is what readBack
// prints when a symbol cannot be read.
QString saveSymbol(const QImage &image, const QString &name)
{
    const QString dir = QStringLiteral(DALVI_BINARY_DIR) + QStringLiteral("/screens/barcodes");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}
} // namespace

class TestBarcode : public QObject {
    Q_OBJECT
private slots:
    void readBack_data()
    {
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("data");
        // The text expected from the reader, which can differ from the data, as with an added
        // check digit or a "+" that comes back as a space.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::newRow("qr") << "qr" << "https://example.org/join?card=Привет 42" << "https://example.org/join?card=Привет 42" << "QRCode";
        // Spaces around the symbology name and its letter case make no difference.
        QTest::newRow("qr, name not normalised") << "  QR " << "loyalty-1234" << "loyalty-1234" << "QRCode";
        QTest::newRow("code128") << "code128" << "CARD-000123" << "CARD-000123" << "Code128";
        QTest::newRow("ean13") << "EAN13" << "5901234123457" << "5901234123457" << "EAN-13";
        // The missing digit is computed: 5+0+2+4+2+4 = 17, plus 3*(9+1+3+1+3+5) = 66, gives 83,
        // and 7 more reach the next multiple of ten.
        QTest::newRow("ean13, check digit added") << "ean13" << "590123412345" << "5901234123457" << "EAN-13";
        QTest::newRow("upca") << "upca" << "036000291452" << "036000291452" << "UPC-A";
        QTest::newRow("upce") << "upce" << "01234565" << "01234565" << "UPC-E";
        QTest::newRow("ean8") << "ean8" << "96385074" << "96385074" << "EAN-8";
        QTest::newRow("code39") << "code39" << "LOYAL 42" << "LOYAL 42" << "Code39";
        QTest::newRow("ean13 with a 2-digit add-on") << "ean13" << "5901234123457 12" << "5901234123457 12" << "EAN-13";
        QTest::newRow("ean13 with a 5-digit add-on") << "ean13" << "9781234567897+52495" << "9781234567897 52495" << "EAN-13";
        QTest::newRow("ean13 with a 5-digit add-on, check 0") << "ean13" << "5901234123457 00000" << "5901234123457 00000" << "EAN-13";
        // Data that does not fit the symbology is shown as a QR code.
        QTest::newRow("lettered ean13 falls back to qr") << "ean13" << "CARD42" << "CARD42" << "QRCode";
        QTest::newRow("unknown symbology is a qr") << "pdf417" << "X1" << "X1" << "QRCode";
    }
    void readBack()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, data);
        QFETCH(QString, text);
        QFETCH(QString, format);
        TestEnv env(false);
        const QString svg = WidgetBarcode::makeSymbol(data, symbology);
        QVERIFY(!svg.isEmpty());
        const QImage image = WidgetBarcode::render(svg, 600);
        // Names the picture after the row, so the rows do not overwrite each other's files.
        const QString path = saveSymbol(image, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        const Decoded decoded = decode(image);
        QVERIFY2(!decoded.text.isEmpty(), qPrintable(path));
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.format, format);
        // Drawn in opaque black on white, nothing in between but the edges' smoothing.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        // True when a QR code came out although another symbology was asked for. The log must then
        // hold an error only if the generator knows that symbology: "CARD42" as ean13 is reported,
        // while the unknown pdf417 becomes a QR code quietly.
        const bool fellBack = format == "QRCode" && symbology.trimmed().toLower() != "qr";
        QCOMPARE(env.logContains("Barcode error"), fellBack && BarcodeGenerator::isKnown(symbology));
    }

    // The add-ons by themselves, against their published patterns.
    void addOnModules_data()
    {
        QTest::addColumn<QString>("digits");
        // One character per module, 1 for a bar and 0 for a space. The adjacent literals join into
        // one string: the guard 1011, seven modules per digit, and 01 between digits, so two
        // digits take 4+7+2+7 = 20 modules.
        QTest::addColumn<QString>("modules");
        // 12 mod 4 = 0: LL.
        QTest::newRow("ean2 12") << "12" << "1011" "0011001" "01" "0010011";
        // 53 mod 4 = 1: LG.
        QTest::newRow("ean2 53") << "53" << "1011" "0110001" "01" "0100001";
        // 52495: 3*(5+4+5) + 9*(2+9) = 141, check 1: GLGLL.
        QTest::newRow("ean5 52495") << "52495" << "1011" "0111001" "01" "0010011" "01" "0011101" "01" "0001011" "01" "0110001";
    }
    void addOnModules()
    {
        QFETCH(QString, digits);
        QFETCH(QString, modules);
        QString got;
        for (bool bar : BarcodeGenerator::addOnModules(digits))
            got += bar ? '1' : '0';
        QCOMPARE(got, modules);
    }

    void addOnsStandAlone()
    {
        QVERIFY(BarcodeGenerator::makeSvg("12", "ean2").contains("<rect"));
        QVERIFY(BarcodeGenerator::makeSvg("52495", "EAN5").contains("<rect"));
        // The generator throws both on a wrong length and on a letter in data of the right length.
        // It is makeSymbol, below, that turns such a failure into a QR code.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BarcodeGenerator::makeSvg("123", "ean2"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BarcodeGenerator::makeSvg("12a45", "ean5"));
        TestEnv env(false);
        // A wrong-length add-on falls back to a QR code of the same data.
        const QString svg = WidgetBarcode::makeSymbol("123", "ean2");
        QVERIFY(env.logContains("Barcode error"));
        QCOMPARE(decode(WidgetBarcode::render(svg, 400)).text, QStringLiteral("123"));
    }

    void tooLongForAnything()
    {
        TestEnv env(false);
        // 5000 lowercase letters are more than the largest QR code holds, so the fallback fails as
        // well and both errors are logged.
        const QString data(5000, QLatin1Char('x'));
        const QString svg = WidgetBarcode::makeSymbol(data, "code39");
        QVERIFY(svg.isEmpty());
        QVERIFY(env.logContains("Barcode error"));
        QVERIFY(env.logContains("QR-код не построен"));
        // An empty white square.
        const QImage image = WidgetBarcode::render(svg, 100);
        QCOMPARE(image.size(), QSize(100, 100));
        // Samples every seventh pixel, 15 by 15 points, instead of comparing all 10000.
        for (int y = 0; y < 100; y += 7)
            for (int x = 0; x < 100; x += 7)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
        // No data at all: nothing to scan, still no crash.
        QVERIFY(WidgetBarcode::makeSymbol(QString(), "qr").isEmpty());
    }

    // Made when the item starts; data that changes in place makes a new symbol.
    void symbolFollowsData()
    {
        TestEnv env(false);
        WidgetBarcode item;
        item.setSymbology("qr");
        item.setValue("first");
        auto *status = static_cast<QQmlParserStatus *>(&item);
        status->classBegin();
        status->componentComplete();
        QCOMPARE(decode(WidgetBarcode::render(item.svg(), 300)).text, QStringLiteral("first"));
        item.setValue("second");
        QCOMPARE(decode(WidgetBarcode::render(item.svg(), 300)).text, QStringLiteral("second"));
    }

    void coloursBecomeBlack()
    {
        // The view box of 10 units is drawn 100 pixels wide, so the red half ends at x = 50: the
        // point at 20 lies inside it and the point at 80 on the unpainted background, which must
        // come out white.
        const QString red = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                            "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#ff0000\"/></svg>";
        const QImage image = WidgetBarcode::render(red, 100);
        QCOMPARE(image.pixelColor(20, 50), QColor(Qt::black));
        QCOMPARE(image.pixelColor(80, 50), QColor(Qt::white));
    }
};

QTEST_MAIN(TestBarcode)
#include "test_barcode.moc"
