/*
 * Fills a key-to-text map from the column of one language and answers lookups from it; until the
 * first init() has finished, lookups find nothing.
 */
#include "support/libs/translator/translate.h"

#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/translator/translator_service.h"

// The language must be in lower case, because parse() lowers the header names it is compared with.
Translate::Translate(QString language) : _language(std::move(language)) {}

QCoro::Task<> Translate::init()
{
    const ReadTranslateFileResult result = co_await service<TranslatorService>().readTranslate();
    if (!result.error.isEmpty())
        logW(QStringLiteral("Ошибки в таблице переводов:\n") + result.error);
    // Cleared only after the read: a failed read throws above and leaves the former texts in
    // place.
    _map.clear();
    for (const TranslateRow &row : result.rows) {
        // An empty cell is no translation: the next layer's text stays in force.
        const QString text = row.texts.value(_language);
        if (!text.isEmpty())
            _map.insert(row.key, text);
    }
    logI(QStringLiteral("Загружено переводов count[%1] language[%2]").arg(_map.size()).arg(_language));
}

std::optional<QString> Translate::getTranslate(const QString &key) const
{
    auto it = _map.constFind(key);
    if (it == _map.constEnd())
        return std::nullopt;
    return *it;
}
