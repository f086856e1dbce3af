/*
 * Looks its texts up in AppTranslates on each call and stores none; errorUnknown is the fallback
 * for both Request and RequestExceptionMapper.
 */
#include "app/api/request_texts.h"

#include "branding/translate/app_translates.h"

namespace RequestTexts {
QString errorUnknown() { return toString(AppTranslates::errorUnknown); }
QString errorConnection() { return toString(AppTranslates::errorConnection); }
QString authErrorTitle() { return toString(AppTranslates::authErrorTitle); }
QString alertRepeat() { return toString(AppTranslates::alertRepeat); }
} // namespace RequestTexts
