/*
 * Loads the translation table and parses it line by line: a header row sets the languages, and
 * each later row becomes a key with one text per language, matched by column position. Rows that
 * cannot be used are gathered in the error text and do not stop the parsing.
 */
#include "support/libs/translator/translator_service.h"

#include <QStringList>

TranslatorService::TranslatorService(WrapperAssetBundle bundle) : _bundle(std::move(bundle)) {}

QCoro::Task<ReadTranslateFileResult> TranslatorService::readTranslate()
{
    co_return parse(_bundle.loadString(assetPath));
}

namespace {
QString unescapeLineFeeds(QString text) { return text.replace(QStringLiteral("\\n"), QStringLiteral("\n")); }
} // namespace

ReadTranslateFileResult TranslatorService::parse(const QString &text)
{
    static const QString headerMark = QStringLiteral("Ключ");
    ReadTranslateFileResult result;
    QStringList languages;
    bool haveHeader = false;
    for (const QString &row : text.split(QLatin1Char('\n'))) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        if (row.startsWith(headerMark)) {
            // A further header replaces the columns for the rows after it.
            languages.clear();
            for (qsizetype i = 1; i < cells.size(); ++i)
                languages << unescapeLineFeeds(cells[i].toLower().trimmed());
            haveHeader = true;
            continue;
        }
        QString key = cells.first();
        // Inner spaces go too: "main title" is stored as "maintitle".
        key.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
        key = key.trimmed();
        if (key.isEmpty())
            continue;
        // A text row needs the header first: without it its columns mean nothing.
        if (!haveHeader) {
            result.error += QStringLiteral("Неверный формат [") + row + QStringLiteral("]\n");
            continue;
        }
        TranslateRow parsed;
        parsed.key = key;
        for (qsizetype i = 0; i < languages.size(); ++i) {
            // Column 0 is the key, hence i + 1. A short row gives empty texts for the languages it
            // lacks.
            QString cell = i + 1 < cells.size() ? cells[i + 1] : QString();
            cell = unescapeLineFeeds(cell);
            // Left at the end of the row's last cell when the table has CRLF line ends.
            if (cell.endsWith(QLatin1Char('\r')))
                cell.chop(1);
            parsed.texts.insert(languages[i], cell);
        }
        result.rows.push_back(std::move(parsed));
    }
    return result;
}
