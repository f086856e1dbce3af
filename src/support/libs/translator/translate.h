#pragma once
// The translation map consulted by the texts: filled at start-up from the
// translation table's column of the display's language.
#include <QHash>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class Translate {
public:
    explicit Translate(QString language = QStringLiteral("ru"));

    QString language() const { return _language; }
    // Reads the table; fails when it cannot be read.
    QCoro::Task<> init();
    std::optional<QString> getTranslate(const QString &key) const;

private:
    QString _language;
    QHash<QString, QString> _map;
};
