#include "app/api/request_texts.h"

namespace RequestTexts {
QString errorUnknown() { return QStringLiteral("Что-то пошло не так"); }
QString errorConnection() { return QStringLiteral("Не удалось подключиться к интернету"); }
QString authErrorTitle() { return QStringLiteral("Не удалось войти в аккаунт"); }
QString alertRepeat() { return QStringLiteral("Повторить"); }
} // namespace RequestTexts
