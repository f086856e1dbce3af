#pragma once
// The user-facing texts the backend services show: the resolved
// AppTranslates errorUnknown, errorConnection, authErrorTitle and alertRepeat.
#include <QString>

namespace RequestTexts {
QString errorUnknown();
QString errorConnection();
QString authErrorTitle();
QString alertRepeat();
} // namespace RequestTexts
