/*
 * Brings the fonts a configuration names to the application in two separate stages. download walks
 * the raw JSON answer, fetches the families that look like file paths and saves them in the
 * documents folder. loadFonts walks the decoded configuration, takes the bytes from the asset
 * bundle or else from that folder, and registers them with Qt. Both collect names through
 * collectSections, which keeps first-seen order without duplicates. Registered names go into one
 * table shared by the whole process.
 */
#include "branding/tools/fonts_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringDecoder>
#include <stdexcept>

#include "branding/app_builder_exception.h"
#include "branding/tools/varnel_console.h"
#include "branding/tools/varnel_http.h"
#include "support/libs/logger/logger.h"

namespace {
const char *const sectionKeys[] = {"design_config_basic", "design_config_classic", "design_config_modern"};

// One table per process, created on first use; registeredFamilies hands out a reference to it, so
// later registrations show through.
QHash<QString, QString> &familyTable()
{
    static QHash<QString, QString> table;
    return table;
}

void addFamily(QStringList &families, const QString &family)
{
    if (!families.contains(family))
        families << family;
}

// The three preset sections of a design configuration's JSON form; a missing one counts as empty.
void collectSections(const Json &config, QStringList &families)
{
    if (!config.is_object())
        return;
    for (const char *key : sectionKeys) {
        auto it = config.find(key);
        if (it != config.end() && it->is_object())
            FontsLoader::collectFamilies(*it, families);
    }
}

// A missing key and a value of another type raise the same error, which carries the path. The
// returned reference points into the given object, which must outlive it.
const Json &requireList(const Json &object, const char *key, const std::string &path)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        throw JsonDecodeError(jsondecode::join(path, key), "expected a list");
    return *it;
}

QString setText(const QStringList &items) { return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}'); }
} // namespace

FontsLoader::FontsLoader(WrapperAssetBundle bundle, QString documentsDir)
    : _bundle(std::move(bundle)), _documentsDir(std::move(documentsDir))
{
    // An empty folder name means the platform's documents location.
    if (_documentsDir.isEmpty())
        _documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

const QHash<QString, QString> &FontsLoader::registeredFamilies() { return familyTable(); }

// Goes down through nested objects at any depth, but does not enter lists.
void FontsLoader::collectFamilies(const Json &object, QStringList &families)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == "font_family" && it->is_string())
            addFamily(families, QString::fromStdString(it->get<std::string>()));
        else if (it->is_object())
            collectFamilies(*it, families);
    }
}

// With base "B/", the path "fonts/a.ttf" becomes "B/fonts/a.ttf"; a path starting with "http" in
// any letter case keeps its own address, and an empty one stays empty. Three slashes in a row are
// shortened to two.
QString FontsLoader::useGlobalLinkIfNeed(const QString &path, const QString &base)
{
    QString result = path;
    if (!path.isEmpty() && !path.toLower().startsWith(QStringLiteral("http")))
        result = base + path;
    return result.replace(QStringLiteral("///"), QStringLiteral("//"));
}

QString FontsLoader::savedFileName(const QString &family)
{
    // Keeps what follows the last slash: "fonts/a.ttf" gives "a.ttf". Without a slash lastIndexOf
    // returns -1, so the whole text is kept; a trailing slash gives an empty name, which is
    // refused.
    const QString name = family.mid(family.lastIndexOf(QLatin1Char('/')) + 1);
    bool escapes = name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'));
    // A ".." segment is refused anywhere in the family, although only the last segment becomes the
    // file name.
    for (const QString &segment : family.split(QLatin1Char('/')))
        escapes = escapes || segment == QStringLiteral("..");
    for (const QChar c : name)
        escapes = escapes || c.category() == QChar::Other_Control;
    if (escapes)
        throw std::invalid_argument("Font file name must stay inside the documents folder: [" + family.toStdString() + "]");
    return name;
}

// The arguments are taken by value because the coroutine still needs them after it suspends. It
// also reads the documents folder after waiting, so the loader must outlive the task.
QCoro::Task<> FontsLoader::download(QString host, Json response) const
{
    QStringList families;
    if (response.contains("general_config") && response["general_config"].is_object()
        && response["general_config"].contains("config"))
        collectSections(response["general_config"]["config"], families);
    // The general configuration above is optional, but the brand list is required, as are each
    // brand's "config" and "localizations"; a localization without a "config" is passed over.
    const Json &brands = requireList(response, "brands", {});
    for (size_t i = 0; i < brands.size(); ++i) {
        const std::string path = jsondecode::index("brands", i);
        const Json &brand = jsondecode::requireObject(brands[i], path);
        collectSections(jsondecode::require(brand, "config", path), families);
        for (const Json &localization : requireList(brand, "localizations", path))
            if (localization.is_object() && localization.contains("config"))
                collectSections(localization["config"], families);
    }
    varnelLog(QStringLiteral("FontsLoader. Founded fonts [") + families.join(QStringLiteral(", ")) + QLatin1Char(']'));

    // Font files come from the same backend as the configuration, over https as it does.
    const QString base = QStringLiteral("https://") + host + QLatin1Char('/');
    for (const QString &family : families) {
        // Only a name with both a slash and a dot is treated as a file to fetch: "fonts/Main.ttf"
        // is downloaded, plain "Main" is not.
        if (!family.contains(QLatin1Char('/')) || !family.contains(QLatin1Char('.')))
            continue;
        varnelLog(QStringLiteral("Trying load font ") + family);
        QByteArray bytes;
        QString name;
        std::exception_ptr failure;
        try {
            name = savedFileName(family);
            QString path = family;
            // The base already ends in a slash, so "/fonts/a.ttf" is reduced to "fonts/a.ttf"
            // before joining.
            while (path.startsWith(QLatin1Char('/')))
                path.remove(0, 1);
            bytes = co_await loadFile(base, path);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            AppBuilderException::throwError(QStringLiteral("Failed load font: [") + family + QLatin1Char(']'), failure);
        varnelLog(QStringLiteral("Saving font ") + family + QStringLiteral(" to assets"));
        // Created only once a font has arrived; mkpath also succeeds when the folder already
        // exists.
        QDir().mkpath(_documentsDir);
        co_await saveFile(bytes, _documentsDir + QLatin1Char('/') + name);
    }
}

QCoro::Task<QByteArray> FontsLoader::loadFile(QString base, QString path)
{
    const QString url = useGlobalLinkIfNeed(path, base);
    const QString message = QStringLiteral("CAN NOT LOAD FILE WITH URL[") + url + QStringLiteral("]. PLEASE CHECK URL GETTING");
    varnelLog(QStringLiteral("loading file from url: [") + url + QLatin1Char(']'));
    std::exception_ptr failure;
    QByteArray body;
    try {
        const VarnelHttpResponse response = co_await varnelGet(QUrl(url));
        // A transport failure is told apart from an HTTP error status, which is checked next.
        if (!response.networkError.isEmpty())
            throw std::runtime_error((url + QStringLiteral(" - ") + response.networkError).toStdString());
        // 400 and above counts as failure; for 399 and below the body is accepted.
        if (response.status > 399)
            AppBuilderException::throwError(
                message,
                std::make_exception_ptr(std::runtime_error(
                    (url + QStringLiteral(" - ") + QString::number(response.status) + QLatin1Char(' ') + response.reason).toStdString())));
        body = response.body;
        // Decoding serves only the log: a body that is not valid UTF-8, or is shorter than 100
        // bytes, is logged by length, other text by its first 100 characters. The returned bytes
        // stay untouched.
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        const QString text = decoder(body);
        if (body.size() < 100 || decoder.hasError())
            varnelLog(QStringLiteral("loaded response[") + url + QStringLiteral("] length ") + QString::number(body.size()));
        else
            varnelLog(QStringLiteral("loaded response[") + url + QStringLiteral("]: ") + text.left(100));
    } catch (...) {
        // Whatever is thrown in the block, network and status errors included, leaves through the
        // single throwError below, so the message names the address.
        failure = std::current_exception();
    }
    if (failure)
        AppBuilderException::throwError(message, failure);
    co_return body;
}

QCoro::Task<QString> FontsLoader::saveFile(QByteArray bytes, QString path)
{
    const QString text = QStringLiteral("saving file with path [") + path + QLatin1Char(']');
    std::fprintf(stdout, "%s\n", qPrintable(text));
    varnelLog(text);
    QFile file(path);
    // An existing file is replaced, and a write that takes fewer bytes than given counts as a
    // failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("Unable to write file [" + path.toStdString() + "]: " + file.errorString().toStdString());
    co_return path;
}

QStringList FontsLoader::localFonts() const
{
    // Only files directly in the folder are listed, sorted by name; a missing folder gives an
    // empty list.
    const QFileInfoList files = QDir(_documentsDir).entryInfoList(QDir::Files, QDir::Name);
    logI(QStringLiteral("Found ") + QString::number(files.size()) + QStringLiteral(" files in local dir"));
    QStringList fonts;
    for (const QFileInfo &file : files) {
        const QStringList parts = file.fileName().split(QLatin1Char('.'));
        // The part after the first dot decides, in lower case: "Main.ttf" is taken, "Main.v2.ttf"
        // is not. loadFonts likewise compares the part before the first dot.
        if (parts.size() > 1 && (parts[1] == QStringLiteral("ttf") || parts[1] == QStringLiteral("otf"))) {
            logI(QStringLiteral("Found font ") + file.fileName() + QStringLiteral(" files in local dir"));
            fonts << file.fileName();
        }
    }
    return fonts;
}

QCoro::Task<> FontsLoader::loadFonts(BuildConfig buildConfig) const
{
    QStringList families;
    collectSections(buildConfig.generalConfig.designConfig.toJson(), families);
    for (const Localization &localization : buildConfig.localizations) {
        collectSections(localization.designConfig.toJson(), families);
        for (const Brand &brand : localization.brands)
            collectSections(brand.config.toJson(), families);
    }
    logI(QStringLiteral("Founded fonts ") + setText(families));

    const QStringList assets = _bundle.list(fontAssets);
    // The manifest has to be valid JSON, since parse throws otherwise and no font is registered.
    const Json manifest = Json::parse(_bundle.load(manifestPath).toStdString());
    QStringList declared;
    for (const Json &entry : manifest)
        if (entry.is_object() && entry.contains("family") && entry["family"].is_string())
            declared << QString::fromStdString(entry["family"].get<std::string>());
    const QStringList local = localFonts();

    for (const QString &family : families) {
        bool skip = false;
        // Being part of a declared name is enough: a declared "packages/x/Main" makes "Main" count
        // as present, and it is not loaded again.
        for (const QString &entry : declared)
            skip = skip || entry.contains(family);
        if (skip) {
            logT(QStringLiteral("Skip font family ") + family + QStringLiteral(" from FontManifest"));
            continue;
        }
        QByteArray bytes;
        // Matched as a prefix, so "Main" finds "Main-Regular.ttf"; the first match in the bundle's
        // list is used.
        const QString prefix = fontAssets + QLatin1Char('/') + family;
        auto asset = std::find_if(assets.begin(), assets.end(), [&](const QString &a) { return a.startsWith(prefix); });
        if (asset != assets.end()) {
            bytes = _bundle.load(*asset);
        } else {
            logW(QStringLiteral("Not found asset for font family ") + family + QStringLiteral(" trying load in local"));
            // Unlike the asset search this needs the exact name before the first dot: "Main.ttf"
            // serves "Main", "Main-Bold.ttf" does not.
            auto file = std::find_if(local.begin(), local.end(),
                                     [&](const QString &f) { return f.section(QLatin1Char('.'), 0, 0) == family; });
            // A family found in neither place is left unregistered without an error, and the loop
            // goes on.
            if (file == local.end())
                continue;
            logI(QStringLiteral("Found local file for font family ") + *file);
            QFile f(_documentsDir + QLatin1Char('/') + *file);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("Unable to read font file [" + f.fileName().toStdString() + "]");
            bytes = f.readAll();
        }
        registerFont(family, bytes);
    }
    // Makes this function a coroutine although it awaits nothing, so an exception thrown above is
    // kept in the task and reaches whoever awaits it.
    co_return;
}

void FontsLoader::registerFont(const QString &family, const QByteArray &bytes)
{
    // Qt's font database needs a QGuiApplication. With a console application, or none at all, the
    // cast gives null and this throws first.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("Fonts can be registered only in a GUI application");
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // Qt returns -1 when it cannot load the data.
    if (id < 0)
        throw std::runtime_error("Failed to register font family [" + family.toStdString() + "]");
    const QStringList actual = QFontDatabase::applicationFontFamilies(id);
    if (actual.isEmpty())
        throw std::runtime_error("Registered font has no family [" + family.toStdString() + "]");
    // The font database names a font after its own tables; the design names it after the family.
    familyTable().insert(family, actual.first());
    // If the file calls itself "Main Sans" while the design says "Main", a substitution lets
    // QFont("Main") find it.
    if (!actual.contains(family)) {
        QStringList substitutes = QFont::substitutes(family);
        // The old list is taken out and put back behind the new name, because insertSubstitutions
        // appends. With [X] present and A registered the result is [A, X], and registering A again
        // adds no duplicate.
        substitutes.removeAll(actual.first());
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, QStringList{actual.first()} + substitutes);
    }
}
