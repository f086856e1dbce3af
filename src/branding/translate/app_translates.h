/*
 * Defines the customer-facing texts once, as an X-macro list, and derives the enum from it, so no
 * enum value can exist without a built-in text beside it. Callers hand a value to toString or
 * toUpperCaseIfDefault and get display text back, while name and builtInText give the two halves
 * of the same entry. The six pluralBonus entries mirror the six text parameters of plural, so a
 * count selects one word among them. The list macro stays defined after the enum, so an including
 * source can expand it again with a macro of its own.
 */
#pragma once
// The texts of the customer screens and service dialogs. A value resolves to
// the build configuration's text, else the translation table's, else its
// built-in Russian text.
#include <QString>

// Value name, built-in text.
#define DALVI_APP_TRANSLATES(X)                                                                       \
    X(errorUnknown, u"Что-то пошло не так")                                                           \
    X(errorConnection, u"Не удалось подключиться к интернету")                                        \
    X(alertAccept, u"Понятно")                                                                        \
    X(alertRepeat, u"Повторить")                                                                      \
    X(alertError, u"Ошибка")                                                                          \
    X(authErrorTitle, u"Не удалось войти в аккаунт")                                                  \
    X(buttonCancel, u"Отмена")                                                                        \
    X(dialogConnectTitle, u"Подключить\u2028терминал")                                                \
    X(dialogConnectMessage, u"Введите код, либо воспользуйтесь\nсканером QR\u2013кода")               \
    X(dialogConnectFieldHint, u"Код")                                                                 \
    X(dialogConnectButton, u"Принять")                                                                \
    X(dialogConnectErrorCode, u"Неверный код")                                                        \
    X(profileGreeting, u"Привет,")                                                                    \
    X(connectConfirmTitle, u"Подключение")                                                            \
    X(connectConfirmMessage, u"Вы хотите подключить терминал в\u00A0ресторане %s?")                  \
    X(connectConfirmAccept, u"Да, подключить")                                                        \
    X(disconnectTitle, u"Подключение")                                                                \
    X(disconnectMessage, u"Вы хотите отключить терминал в ресторане %s")                              \
    X(disconnectAccept, u"Да, отключить")                                                             \
    X(connectSuccessTitle, u"Вы подключены\nк\u00A0терминалу")                                        \
    X(connectSuccessMessage, u"Терминал №%s\u2028в ресторане %s")                                     \
    X(connectSuccessAction, u"Отвязать терминал")                                                     \
    X(settingsPinTitle, u"Введите пинкод")                                                            \
    X(settingsPinAction, u"Принять")                                                                  \
    X(settingsPinErrorCode, u"Неверный код")                                                          \
    X(orderTitle, u"Заказ")                                                                           \
    X(orderPromotions, u"Акций сработало")                                                            \
    X(orderFutureBonuses, u"Начислится баллов")                                                       \
    X(orderFutureBonusesAnonym, u"Вы могли бы накопить")                                              \
    X(orderModifiersTitle, u"Добавки")                                                                \
    X(orderSummaryName, u"Сумма заказа")                                                              \
    X(orderSummaryDiscount, u"Скидка по акциям")                                                      \
    X(orderSummaryPoints, u"Спишется баллов")                                                         \
    X(orderSummaryTotal, u"Итого")                                                                    \
    X(pluralBonusZero, u"Баллов")                                                                     \
    X(pluralBonusOne, u"Балл")                                                                        \
    X(pluralBonusTwo, u"Балла")                                                                       \
    X(pluralBonusFew, u"Балла")                                                                       \
    X(pluralBonusMany, u"Баллов")                                                                     \
    X(pluralBonusOther, u"Баллов")                                                                    \
    X(recommendationsTitle, u"Рекомендуем\nпопробовать")                                              \
    X(dialogPaymentTitle, u"Оплата заказа")                                                           \
    X(dialogPaymentMessage, u"Пожалуйста, оплатите заказ")                                            \
    X(dialogPaymentSuccessTitle, u"Заказ оплачен")                                                    \
    X(dialogPaymentSuccessMessageAnonym, u"Спасибо за заказ!")                                        \
    X(dialogPaymentSuccessMessageClientName, u"%s, вам начислено")

// Keeps the first argument of an entry and drops the text, so the alertError entry turns into just
// the identifier and a comma. The comma left behind the last entry is legal in an enum. The helper
// is undefined right after its single use, which leaves the name free, while the list itself
// remains available.
#define DALVI_APP_TRANSLATES_VALUE(name, text) name,
// Values number from 0 in list order: errorUnknown is 0, errorConnection 1, alertAccept 2. An
// entry inserted in the middle shifts the number of each one after it, so a value should be kept
// by its name rather than by its number wherever it outlives the build. A name used twice in the
// list does not compile.
enum class AppTranslates { DALVI_APP_TRANSLATES(DALVI_APP_TRANSLATES_VALUE) };
#undef DALVI_APP_TRANSLATES_VALUE

// Every value in declaration order.
const QList<AppTranslates> &allAppTranslates();
// The string is the identifier as spelled in the list, so renaming an entry changes this result
// too, and anything that finds a text by that string has to be renamed with it.
QString name(AppTranslates value);        // "orderTitle"
// The text comes with its placeholders unfilled. They are written %s, which QString::arg does not
// replace, since it looks for %1, %2 and so on. connectSuccessMessage holds two, the terminal
// number first and the restaurant second, so a replacement text needs the same count in the same
// order. Line breaks and no-break spaces are part of the text as well.
QString builtInText(AppTranslates value); // the Russian default
// The resolved text.
QString toString(AppTranslates value);
// The resolved text, upper-cased unless the design says "caps" is false.
QString toUpperCaseIfDefault(AppTranslates value);
// The same for any text (order texts, names, prices, captions).
QString toUpperCaseIfDefault(const QString &text);

// One of six texts for a count: 0, 1 and 2 by themselves, others by the Russian plural rule.
QString plural(qint64 count, const QString &zero, const QString &one, const QString &two, const QString &few,
               const QString &many, const QString &other);
// The word for loyalty points.
QString pluralBonus(qint64 count);
