#include <QSignalSpy>
#include <QtTest>

#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "support/test_env.h"
#include "ui/home_view_model.h"

class TestHomeViewModel : public QObject {
    Q_OBJECT
private slots:
    void contextLinesFollowTheContext()
    {
        TestEnv env;
        env.reg().registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
        env.reg().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        HomeViewModel home;
        QSignalSpy changed(&home, &HomeViewModel::changed);
        QVERIFY(home.contextLines().isEmpty());

        service<ServiceAppContext>().setContext(AppContext::fromJson(Json::parse(R"({"roundingRule": "Down",
            "order": {"discountAmount": 100, "loyalty": {"orderPointsSpent": 50.25}, "orderItems": [
              {"primary": {"name": "Стейк", "quantity": 1, "cost": "1000.50"}},
              {"primary": {"name": "", "quantity": 1, "price": 0}},
              {"primary": {"name": "Чай", "quantity": "2", "cost": 1200, "modifiers": [{"cost": 34}]}}]}})")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(home.contextLines(),
            QStringList({"Стейк × 1 — 1 000.50 ₽", "Чай × 2 — 1 234 ₽", "Итого: 2 084 ₽"}));

        // clear posts nothing; the next refresh shows no lines.
        service<ServiceAppContext>().clear();
        QCOMPARE(changed.count(), 1);
        home.refresh();
        QVERIFY(home.contextLines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHomeViewModel)
#include "test_home_view_model.moc"
