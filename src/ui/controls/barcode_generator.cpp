/*
 * Turns data and a symbology name into SVG text, one module being one SVG unit. makeSvg takes one
 * of three paths: add-ons on their own are encoded here from digit tables, QR codes go through
 * qrSvg, and the other formats come from ZXing as a row of modules to which an add-on may be
 * joined. linearSvg then draws the row, whichever way it was made. Data that does not fit is
 * reported by exception, which WidgetBarcode catches to fall back to a QR code.
 */
#define ZX_USE_UTF8
#include "ui/controls/barcode_generator.h"

#include <QRegularExpression>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {
// EAN digit patterns, left-hand odd (L) and even (G) parity, 7 modules each.
const char *const lCodes[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                "0110001", "0101111", "0111011", "0110111", "0001011"};
const char *const gCodes[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                "0111001", "0000101", "0010001", "0001001", "0010111"};
// Parity of the five add-on digits by its check value; 'G' even, 'L' odd.
const char *const ean5Parity[10] = {"GGLLL", "GLGLL", "GLLGL", "GLLLG", "LGGLL",
                                    "LLGGL", "LLLGG", "LGLGL", "LGLLG", "LLGLG"};
// Parity of the two add-on digits by their value mod 4.
const char *const ean2Parity[4] = {"LL", "LG", "GL", "GG"};

void append(std::vector<bool> &out, const char *bits)
{
    for (const char *p = bits; *p; ++p)
        out.push_back(*p == '1');
}

// An empty string passes, so the callers check length themselves: addOnModules wants 2 or 5
// characters, and makeSvg rejects empty data first. The range test takes ASCII digits only,
// because addOnModules subtracts '0' to get a table index.
bool allDigits(const QString &s)
{
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Compares exact lower-case names, so the name must have gone through normalize first. The names
// ean2 and ean5 give None here, which is why isKnown and makeSvg test for them separately.
ZXing::BarcodeFormat formatOf(const QString &symbology)
{
    using F = ZXing::BarcodeFormat;
    if (symbology == u"code128")
        return F::Code128;
    if (symbology == u"ean13")
        return F::EAN13;
    if (symbology == u"upca")
        return F::UPCA;
    if (symbology == u"upce")
        return F::UPCE;
    if (symbology == u"ean8")
        return F::EAN8;
    if (symbology == u"code39")
        return F::Code39;
    if (symbology == u"qr")
        return F::QRCode;
    return F::None;
}

bool takesAddOn(ZXing::BarcodeFormat f)
{
    using F = ZXing::BarcodeFormat;
    return f == F::EAN13 || f == F::UPCA || f == F::UPCE || f == F::EAN8;
}

// One row of modules: true = bar.
std::vector<bool> linearRow(const QString &data, ZXing::BarcodeFormat format)
{
    ZXing::MultiFormatWriter writer(format);
    // linearSvg adds the quiet zone itself; a margin here would widen it and push the add-on
    // further from the main symbol.
    writer.setMargin(0);
    // Size 0 by 0 asks for the smallest symbol, one pixel per module. The rows of a linear symbol
    // are alike, so reading row 0 is enough.
    const ZXing::BitMatrix m = writer.encode(data.toStdString(), 0, 0);
    std::vector<bool> row(size_t(m.width()));
    for (int x = 0; x < m.width(); ++x)
        row[size_t(x)] = m.get(x, 0);
    return row;
}

QString number(double v) { return QString::number(v, 'g', 10); }

// Bars as rectangles, one per run; the add-on (from addOnStart) starts lower, as printed add-ons do.
QString linearSvg(const std::vector<bool> &row, size_t addOnStart)
{
    const int q = BarcodeGenerator::quietZoneLinear;
    const int width = int(row.size()) + 2 * q;
    const int height = BarcodeGenerator::linearHeight + 2 * q;
    QString body;
    size_t x = 0;
    while (x < row.size()) {
        if (!row[x]) {
            ++x;
            continue;
        }
        size_t end = x;
        while (end < row.size() && row[end])
            ++end;
        // Add-on bars start 60 * 0.12 = 7.2 modules lower: they run from y 17.2 with height 52.8,
        // main bars from y 10 with height 60, and both end at 70.
        const double top = x >= addOnStart ? q + BarcodeGenerator::linearHeight * 0.12 : q;
        body += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>")
                    .arg(int(x) + q)
                    .arg(number(top))
                    .arg(int(end - x))
                    .arg(number(q + BarcodeGenerator::linearHeight - top));
        x = end;
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\" "
                          "shape-rendering=\"crispEdges\"><g fill=\"#000000\">%3</g></svg>")
        .arg(width)
        .arg(height)
        .arg(body);
}

QString qrSvg(const QString &data)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(0);
    // Has the text stored as UTF-8, so data outside Latin-1, such as Cyrillic, can be encoded.
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    const ZXing::BitMatrix m = writer.encode(data.toStdString(), 0, 0);
    const int q = BarcodeGenerator::quietZoneQr;
    const int size = m.width() + 2 * q;
    QString body;
    for (int y = 0; y < m.height(); ++y) {
        int x = 0;
        while (x < m.width()) {
            if (!m.get(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < m.width() && m.get(end, y))
                ++end;
            // A run of dark modules in a row becomes one rectangle, which keeps the SVG shorter
            // than one rectangle per module.
            body += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\"/>").arg(x + q).arg(y + q).arg(end - x);
            x = end;
        }
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %1\" width=\"%1\" height=\"%1\" "
                          "shape-rendering=\"crispEdges\"><g fill=\"#000000\">%2</g></svg>")
        .arg(size)
        .arg(body);
}
} // namespace

bool BarcodeGenerator::isKnown(const QString &symbology)
{
    return formatOf(symbology) != ZXing::BarcodeFormat::None || symbology == u"ean2" || symbology == u"ean5";
}

std::vector<bool> BarcodeGenerator::addOnModules(const QString &digits)
{
    if (!allDigits(digits) || (digits.size() != 2 && digits.size() != 5))
        throw std::invalid_argument("an add-on takes 2 or 5 digits");
    int d[5] = {};
    for (qsizetype i = 0; i < digits.size(); ++i)
        d[i] = digits.at(i).unicode() - '0';
    const char *parity = nullptr;
    if (digits.size() == 2) {
        // The parity pair carries the value mod 4: 12 gives 0 and LL, 23 gives 3 and GG.
        parity = ean2Parity[(d[0] * 10 + d[1]) % 4];
    } else {
        // For 51234 the sum is 3 * (5 + 2 + 4) + 9 * (1 + 3) = 69, so the check value is 9 and the
        // parity LLGLG. The check value itself is not drawn; it shows only in the choice of L or G
        // patterns.
        const int check = (3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3])) % 10;
        parity = ean5Parity[check];
    }
    // Two digits make 4 + 2 * 7 + 2 = 20 modules, five make 4 + 5 * 7 + 4 * 2 = 47. There is no
    // end guard.
    std::vector<bool> out;
    append(out, "1011"); // start guard
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0)
            append(out, "01"); // delineator
        append(out, parity[i] == 'G' ? gCodes[d[i]] : lCodes[d[i]]);
    }
    return out;
}

QString BarcodeGenerator::makeSvg(const QString &data, const QString &symbology)
{
    const QString name = normalize(symbology);
    if (name == u"ean2" || name == u"ean5") {
        // addOnModules accepts either length, so without this check ean2 with five digits would
        // come out as an EAN-5.
        if (data.size() != (name == u"ean2" ? 2 : 5))
            throw std::invalid_argument(name.toStdString() + " takes " + (name == u"ean2" ? "2" : "5") + " digits");
        return linearSvg(addOnModules(data), 0);
    }
    const ZXing::BarcodeFormat format = formatOf(name);
    if (format == ZXing::BarcodeFormat::None)
        throw std::invalid_argument("unknown symbology " + name.toStdString());
    if (data.isEmpty())
        throw std::invalid_argument("no data");
    if (format == ZXing::BarcodeFormat::QRCode)
        return qrSvg(data);

    QString main = data;
    QString addOn;
    if (takesAddOn(format)) {
        // "5901234123457 12" splits into the main number and "12". With three digits after the
        // blank nothing matches, the data stays whole, and the blank then fails the digit check
        // below.
        static const QRegularExpression split(QStringLiteral("^(\\d+)[ +](\\d{2}|\\d{5})$"));
        const QRegularExpressionMatch m = split.match(data);
        if (m.hasMatch()) {
            main = m.captured(1);
            addOn = m.captured(2);
        }
        // The writer takes any digits; a lettered EAN is not one.
        if (!allDigits(main))
            throw std::invalid_argument("digits only");
    }
    std::vector<bool> row = linearRow(main, format);
    // An EAN-13 with two add-on digits is 95 + 9 + 20 = 124 modules, the add-on starting at 104.
    // Without an add-on the start equals the row length, which no bar reaches, so none is lowered.
    const size_t addOnStart = addOn.isEmpty() ? row.size() : row.size() + addOnGap;
    if (!addOn.isEmpty()) {
        row.insert(row.end(), addOnGap, false);
        const std::vector<bool> extra = addOnModules(addOn);
        row.insert(row.end(), extra.begin(), extra.end());
    }
    return linearSvg(row, addOnStart);
}
