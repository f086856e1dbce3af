#include <QtTest>

#include "branding/services/service_varnel_design.h"
#include "branding/translate/app_translates.h"
#include "support/branding_test_env.h"
#include "support/task_wait.h"
#include "support/libs/translator/translate.h"
#include "support/libs/translator/translator_service.h"

#include "support/json_test_type.h"

class TestAppTranslates : public QObject {
    Q_OBJECT
private slots:
    void builtInTexts()
    {
        QCOMPARE(allAppTranslates().size(), 46);
        QSet<QString> names;
        for (AppTranslates value : allAppTranslates())
            names.insert(name(value));
        QCOMPARE(names.size(), 46);
        QCOMPARE(builtInText(AppTranslates::dialogConnectTitle), QString::fromUtf16(u"Подключить\u2028терминал"));
        QCOMPARE(builtInText(AppTranslates::dialogConnectMessage), QString::fromUtf16(u"Введите код, либо воспользуйтесь\nсканером QR\u2013кода"));
        QCOMPARE(builtInText(AppTranslates::connectConfirmMessage), QString::fromUtf16(u"Вы хотите подключить терминал в\u00A0ресторане %s?"));
        QCOMPARE(builtInText(AppTranslates::connectSuccessTitle), QString::fromUtf16(u"Вы подключены\nк\u00A0терминалу"));
        QCOMPARE(builtInText(AppTranslates::connectSuccessMessage), QString::fromUtf16(u"Терминал №%s\u2028в ресторане %s"));
        QCOMPARE(name(AppTranslates::dialogPaymentSuccessMessageClientName), QStringLiteral("dialogPaymentSuccessMessageClientName"));
        QCOMPARE(builtInText(AppTranslates::dialogPaymentSuccessMessageClientName), QStringLiteral("%s, вам начислено"));
    }

    void resolution_data()
    {
        QTest::addColumn<Json>("texts");      // the build configuration's "texts_model"
        QTest::addColumn<QByteArray>("table"); // assets/translate.txt
        QTest::addColumn<QString>("shown");
        const QByteArray noTable = "Ключ\tru\n";
        const QByteArray table = "Ключ\tru\ten\norderTitle\tЗаказ из таблицы\tOrder\n";
        QTest::newRow("built-in") << Json::object() << noTable << "Заказ";
        QTest::newRow("build text") << Json{{"orderTitle", "Мой заказ"}} << table << "Мой заказ";
        QTest::newRow("build map ru") << Json{{"orderTitle", {{"ru", "Заказ (ru)"}, {"en", "Order"}}}} << table << "Заказ (ru)";
        QTest::newRow("empty build text is none") << Json{{"orderTitle", ""}} << noTable << "Заказ";
        QTest::newRow("build map without ru is none") << Json{{"orderTitle", {{"en", "Order"}}}} << noTable << "Заказ";
        QTest::newRow("build text of a wrong type is none") << Json{{"orderTitle", 5}} << noTable << "Заказ";
        QTest::newRow("table when the build has none") << Json::object() << table << "Заказ из таблицы";
        QTest::newRow("empty table cell is none") << Json::object() << QByteArray("Ключ\tru\ten\norderTitle\t\tOrder\n") << "Заказ";
    }
    void resolution()
    {
        QFETCH(Json, texts);
        QFETCH(QByteArray, table);
        BrandingTestEnv branding;
        branding.writeAsset(TranslatorService::assetPath, table);
        waitTask(service<Translate>().init());
        service<ServiceVarnelBuildConfig>().setBuildConfig(BuildConfig::fromJson(Json{{"texts_model", texts}}));
        QTEST(toString(AppTranslates::orderTitle), "shown");
    }

    void upperCase_data()
    {
        QTest::addColumn<Json>("caps"); // null: absent
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent: capitals") << Json() << "Заказ" << "ЗАКАЗ";
        QTest::newRow("off") << Json("off") << "Заказ" << "Заказ";
        QTest::newRow("false") << Json(false) << "Заказ" << "Заказ";
        QTest::newRow("yes") << Json("yes") << "Ёжик в тумане" << "ЁЖИК В ТУМАНЕ";
        QTest::newRow("unrecognisable: capitals") << Json("maybe") << "итого" << "ИТОГО";
        QTest::newRow("full case mapping") << Json(true) << "straße" << "STRASSE";
    }
    void upperCase()
    {
        QFETCH(Json, caps);
        QFETCH(QString, text);
        BrandingTestEnv branding;
        Json design = Json::object();
        if (!caps.is_null())
            design["caps"] = caps;
        branding.setGeneralDesign(design);
        QTEST(toUpperCaseIfDefault(text), "shown");
    }

    void upperCaseOfAText()
    {
        BrandingTestEnv branding;
        branding.setGeneralDesign(Json{{"caps", "off"}});
        QCOMPARE(toUpperCaseIfDefault(AppTranslates::orderTitle), QStringLiteral("Заказ"));
        branding.setGeneralDesign(Json::object());
        QCOMPARE(toUpperCaseIfDefault(AppTranslates::orderTitle), QStringLiteral("ЗАКАЗ"));
    }

    void pluralBonus_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("form"); // the category plural() picks
        const QString many = "Баллов", one = "Балл", few = "Балла";
        QTest::newRow("0") << 0 << many << "zero";
        QTest::newRow("1") << 1 << one << "one";
        QTest::newRow("2") << 2 << few << "two";
        QTest::newRow("3") << 3 << few << "few";
        QTest::newRow("5") << 5 << many << "many";
        QTest::newRow("11") << 11 << many << "many";
        QTest::newRow("12") << 12 << many << "many";
        QTest::newRow("14") << 14 << many << "many";
        QTest::newRow("21") << 21 << one << "one";
        QTest::newRow("22") << 22 << few << "few";
        QTest::newRow("25") << 25 << many << "many";
        QTest::newRow("100") << 100 << many << "many";
        QTest::newRow("101") << 101 << one << "one";
        QTest::newRow("111") << 111 << many << "many";
        QTest::newRow("1004") << 1004 << few << "few";
    }
    void pluralBonus()
    {
        QFETCH(int, count);
        BrandingTestEnv branding;
        QTEST(::pluralBonus(count), "word");
        QTEST(plural(count, "zero", "one", "two", "few", "many", "other"), "form");
    }

    void translateTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("trimmed header, blank in the key, carriage return")
            << "Ключ\tRU \n order Title\tЗаказ\r\n" << "orderTitle" << "ru" << "Заказ" << "";
        QTest::newRow("line feed escape") << "Ключ\tru\nrecommendationsTitle\tРекомендуем\\nпопробовать\n"
                                          << "recommendationsTitle" << "ru" << "Рекомендуем\nпопробовать" << "";
        QTest::newRow("missing cells read as empty") << "Ключ\tru\ten\nalertAccept\tПонятно\n" << "alertAccept" << "en" << "" << "";
        QTest::newRow("row before the header") << "alertAccept\tПонятно\nКлюч\tru\norderTitle\tЗаказ\n" << "orderTitle" << "ru"
                                               << "Заказ" << "Неверный формат [alertAccept\tПонятно]\n";
        QTest::newRow("empty keys skipped") << "Ключ\tru\n \t\n\t\tx\norderTitle\tЗаказ" << "orderTitle" << "ru" << "Заказ" << "";
    }
    void translateTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, language);
        const ReadTranslateFileResult result = TranslatorService::parse(text);
        QCOMPARE(int(result.rows.size()), 1);
        QCOMPARE(result.rows.front().key, key);
        QVERIFY(result.rows.front().texts.contains(language));
        QTEST(result.rows.front().texts.value(language), "value");
        QTEST(result.error, "error");
    }

    void shippedTableNamesKnownKeys()
    {
        const ReadTranslateFileResult result = TranslatorService::parse(WrapperAssetBundle().loadString(TranslatorService::assetPath));
        QVERIFY(result.error.isEmpty());
        QCOMPARE(int(result.rows.size()), 46);
        QSet<QString> names;
        for (AppTranslates value : allAppTranslates())
            names.insert(name(value));
        for (const TranslateRow &row : result.rows) {
            QVERIFY2(names.contains(row.key), qPrintable(row.key));
            QVERIFY(row.texts.contains("ru") && row.texts.contains("en"));
        }
    }

    void missingTableFailsTheStartUpStep()
    {
        BrandingTestEnv branding;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(service<Translate>().init()));
    }
};

QTEST_GUILESS_MAIN(TestAppTranslates)
#include "test_app_translates.moc"
