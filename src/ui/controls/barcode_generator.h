#pragma once
// Barcode and QR symbols as SVG text. The symbologies the loyalty card names
// come from zxing-cpp's writer; the EAN-2 and EAN-5 add-ons, which it cannot
// write, are encoded here from their standard tables. An EAN-13, UPC-A, EAN-8
// or UPC-E data may carry an add-on after a blank or "+" ("5901234123457 12").
#include <QString>
#include <stdexcept>
#include <vector>

class BarcodeGenerator {
public:
    // Symbology names as the context gives them, normalised (trimmed, lower case).
    static QString normalize(const QString &symbology) { return symbology.trimmed().toLower(); }
    // The linear symbologies and the add-ons; "qr" is the QR code.
    static bool isKnown(const QString &symbology);

    // The symbol of the data as SVG text, black modules on nothing, with a quiet zone.
    // Throws std::invalid_argument when the data does not fit the symbology (or the name is unknown).
    static QString makeSvg(const QString &data, const QString &symbology);

    // The modules of an EAN-2 or EAN-5 add-on, guard included (true = bar).
    // Throws std::invalid_argument for anything but 2 or 5 digits.
    static std::vector<bool> addOnModules(const QString &digits);

    // Quiet zones in modules.
    static constexpr int quietZoneQr = 4; // the standard's four modules: the card around it may be dark
    static constexpr int quietZoneLinear = 10;
    // Bar height of linear symbols in modules.
    static constexpr int linearHeight = 60;
    // Modules between a main symbol and its add-on.
    static constexpr int addOnGap = 9;
};
