#pragma once
// Fonts a design names but the installation does not carry. download: the
// font files that a backend configuration names by path are fetched from the
// backend's host and saved in the documents folder. loadFonts: each family
// the design names is found among the declared fonts (skipped), the font
// assets or the saved files, and registered with the font database.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "branding/models/build_config.h"
#include "support/wrappers/wrapper_asset_bundle.h"

class FontsLoader {
public:
    static inline const QString manifestPath = QStringLiteral("FontManifest.json");
    static inline const QString fontAssets = QStringLiteral("assets/fonts");

    // documentsDir empty: the user's documents folder.
    explicit FontsLoader(WrapperAssetBundle bundle = WrapperAssetBundle(), QString documentsDir = QString());

    // host: the backend's host (with its port when it has one). Fails with AppBuilderException.
    QCoro::Task<> download(QString host, Json response) const;
    QCoro::Task<> loadFonts(BuildConfig buildConfig) const;

    // Every "font_family" text of an object, nested objects included (lists are not walked).
    static void collectFamilies(const Json &object, QStringList &families);
    // The bytes at base + path; fails with AppBuilderException "CAN NOT LOAD FILE WITH URL[...]".
    static QCoro::Task<QByteArray> loadFile(QString base, QString path);
    static QCoro::Task<QString> saveFile(QByteArray bytes, QString path);
    // A path that does not begin with "http" is put after base; "///" becomes "//".
    static QString useGlobalLinkIfNeed(const QString &path, const QString &base);
    // The plain file name a downloaded font is saved under; throws std::invalid_argument when the
    // family's path could leave the documents folder ("..", back slashes, drive letters).
    static QString savedFileName(const QString &family);

    // Design family -> the family the font database knows it by, for the fonts registered here.
    static const QHash<QString, QString> &registeredFamilies();

    QString documentsDir() const { return _documentsDir; }

private:
    QStringList localFonts() const;
    static void registerFont(const QString &family, const QByteArray &bytes);

    WrapperAssetBundle _bundle;
    QString _documentsDir;
};
