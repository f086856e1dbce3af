#pragma once
// Configuration texts are logged whole; the credential values inside them are not.
#include <QString>

// Replaces the values of the credential keys of a configuration text (JSON) by a fixed mask.
QString maskConfigSecrets(const QString &jsonText);
