#pragma once
// Reader of the translation table "assets/translate.txt": tab-separated rows,
// a header row beginning with "Ключ" naming the language columns, then one
// row per key with a text per language.
#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>
#include <vector>

#include "support/wrappers/wrapper_asset_bundle.h"

struct TranslateRow {
    QString key;
    QHash<QString, QString> texts; // language code -> text
};

struct ReadTranslateFileResult {
    std::vector<TranslateRow> rows;
    QString error; // one "Неверный формат [row]\n" per row that could not be read
};

class TranslatorService {
public:
    static inline const QString assetPath = QStringLiteral("assets/translate.txt");

    explicit TranslatorService(WrapperAssetBundle bundle = WrapperAssetBundle());

    // Fails when the table cannot be read.
    QCoro::Task<ReadTranslateFileResult> readTranslate();
    static ReadTranslateFileResult parse(const QString &text);

private:
    WrapperAssetBundle _bundle;
};
