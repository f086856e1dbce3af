/*
 * Checks the registry that creates and hands out services by type. The tests compare when an
 * object is made, whether two lookups share it, and what happens when a lookup cannot succeed.
 * Each test works in a ScopedRegistry, which stands in as the current registry until it goes out
 * of scope, so registrations do not leak between tests.
 */
#include <QtTest>

#include "support/di/service_registry.h"

namespace {
struct Counter {
    // The count is shared by the whole program, so a test that compares it must set it to zero
    // first.
    static inline int made = 0;
    Counter() { ++made; }
};
struct Pair {
    int a;
    QString b;
};
struct NeverRegistered {};
} // namespace

class TestServiceRegistry : public QObject {
    Q_OBJECT
private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("madeAtRegistration");
        QTest::addColumn<int>("madeAfterTwoLookups");
        QTest::addColumn<bool>("sameInstance");
        QTest::newRow("singleton") << "singleton" << 1 << 1 << true;
        QTest::newRow("lazy singleton") << "lazy" << 0 << 1 << true;
        QTest::newRow("factory") << "factory" << 0 << 2 << false;
    }

    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(int, madeAtRegistration);
        QFETCH(int, madeAfterTwoLookups);
        QFETCH(bool, sameInstance);
        ScopedRegistry reg;
        Counter::made = 0;
        // The singleton is made here as the argument, before any lookup, which gives 1 at
        // registration. The other two kinds pass a function, so the count stays 0 until get runs
        // it.
        if (kind == "singleton")
            reg->registerSingleton<Counter>(std::make_shared<Counter>());
        else if (kind == "lazy")
            reg->registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
        else
            reg->registerFactory<Counter>([] { return std::make_shared<Counter>(); });
        QCOMPARE(Counter::made, madeAtRegistration);
        auto first = reg->get<Counter>();
        auto second = reg->get<Counter>();
        QCOMPARE(Counter::made, madeAfterTwoLookups);
        // Compares the pointers, so equality means one shared object and not two equal ones.
        QCOMPARE(first == second, sameInstance);
    }

    void factoryWithTwoParameters()
    {
        ScopedRegistry reg;
        reg->registerFactoryParam<Pair, int, QString>([](int a, QString b) { return std::make_shared<Pair>(Pair{a, b}); });
        auto p = reg->get<Pair, int, QString>(7, QStringLiteral("x"));
        QCOMPARE(p->a, 7);
        QCOMPARE(p->b, QStringLiteral("x"));
        // The same arguments still give a new object. p keeps the first one alive, so its address
        // cannot be reused. The parentheses keep the commas of the template arguments from
        // splitting the macro's argument.
        QVERIFY(p != (reg->get<Pair, int, QString>(7, QStringLiteral("x"))));
    }

    void unregisteredTypeNamesTheType()
    {
        ScopedRegistry reg;
        try {
            reg->get<NeverRegistered>();
            QFAIL("lookup of an unregistered type must fail");
        } catch (const ServiceNotRegistered &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("NeverRegistered"), e.what());
        }
    }

    void throwingLazyFactoryCanBeRetried()
    {
        ScopedRegistry reg;
        int calls = 0;
        reg->registerLazySingleton<Counter>([&calls]() -> std::shared_ptr<Counter> {
            // The first call throws and the second succeeds, so the lookup after the failure has
            // to run the function again.
            if (++calls == 1)
                throw std::runtime_error("not ready");
            return std::make_shared<Counter>();
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, reg->get<Counter>());
        QVERIFY(reg->get<Counter>() != nullptr);
        // After the successful retry the object is kept; a function run per lookup would give
        // different pointers.
        QVERIFY(reg->get<Counter>() == reg->get<Counter>());
    }

    void scopedRegistryRestoresThePrevious()
    {
        ScopedRegistry outer;
        outer->registerSingleton<Counter>(std::make_shared<Counter>());
        {
            ScopedRegistry inner;
            // The inner registry starts empty and does not fall back to the outer one, although
            // Counter is registered there.
            QVERIFY(!registry().isRegistered<Counter>());
        }
        QVERIFY(registry().isRegistered<Counter>());
    }
};

QTEST_GUILESS_MAIN(TestServiceRegistry)
#include "test_service_registry.moc"
