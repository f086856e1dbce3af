// The home screen's start-up check is the pairing service's: the view model
// starts it and shows whether it still runs.
#include <QtTest>

#include "app/services/service_pairing.h"
#include "app/services/service_terminals.h"
#include "support/backend_test_env.h"
#include "ui/home/home_view_model.h"

class TestHomeStartCheck : public QObject {
    Q_OBJECT

private slots:
    void homeAsksThePairingService()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.pair();
        HomeViewModel home;
        const ServicePairing &pairing = service<ServicePairing>();
        home.checkConfig();
        QVERIFY(pairing.isCheckingConfig());
        QVERIFY(home.isCheckingConfig());
        QTRY_VERIFY(!pairing.isCheckingConfig());
        QVERIFY(!home.isCheckingConfig());
        QCOMPARE(env.backend.requests.size(), 3); // token, connect, subscribe: the service's road, once
        QCOMPARE(env.consumer->started.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHomeStartCheck)
#include "test_home_start_check.moc"
