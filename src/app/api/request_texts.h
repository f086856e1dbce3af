#pragma once
// The user-facing texts the backend services show: the translations of
// AppTranslates.errorUnknown, errorConnection, authErrorTitle and alertRepeat,
// with their built-in Russian texts.
#include <QString>

namespace RequestTexts {
QString errorUnknown();
QString errorConnection();
QString authErrorTitle();
QString alertRepeat();
} // namespace RequestTexts
