/*
 * Checks the holder of the current application context: when it announces a new context, what it
 * hands out without one, and how failed images are left out. Each test creates its own environment
 * and holder, so no state passes between tests. Contexts are parsed from short JSON texts and
 * given to setContext, and the results are read back through the holder's getters.
 */
#include <QtTest>

#include "app/services/service_app_context.h"
#include "support/test_env.h"
#include "support/tools/tools_event_bus.h"

namespace {

AppContext contextWith(const char *json) { return AppContext::fromJson(Json::parse(json)); }

// Both lists have three entries, so after one is dropped the remaining two still show that the
// order is kept.
const char *kImages = R"({"greetingPromoImages": ["a.png", "b.png", "c.png"],
    "order": {"loyalty": {"promotions": [{"name": "A", "imageUrl": "pa.png"}, {"name": "B", "imageUrl": "pb.png"},
                                         {"name": "C", "imageUrl": "pc.png"}]}}})";

QStringList names(const QList<Promotion> &list)
{
    QStringList out;
    for (const Promotion &p : list)
        out << p.name;
    return out;
}

} // namespace

class TestServiceAppContext : public QObject {
    Q_OBJECT
private slots:
    void setContextReplacesThenPostsSynchronously()
    {
        TestEnv env(false);
        ServiceAppContext holder;
        QStringList seen;
        // The callback reads the holder, not the event, so a post made before the new context was
        // stored would record "none" or the previous id. It dereferences terminalId, so each
        // context set here needs one. The subscription is declared last and is therefore destroyed
        // before the holder and list it captures by reference.
        EventSubscription sub(service<ToolsEventBus>().subscribe<EventAppContextChanged>(
            [&](const EventAppContextChanged &) { seen << (holder.payload() ? *holder.payload()->terminalId : "none"); }));

        QVERIFY(!holder.payload());
        holder.setContext(contextWith(R"({"terminalId": "t1", "order": {"id": "o1"}})"));
        QCOMPARE(seen, QStringList({"t1"})); // subscribers ran before setContext returned, seeing the new context
        holder.setContext(contextWith(R"({"terminalId": "t2"})"));
        QCOMPARE(seen, QStringList({"t1", "t2"}));
        QVERIFY(!holder.payload()->order); // replaced whole, nothing merged from the previous context

        holder.clear();
        QVERIFY(!holder.payload());
        QCOMPARE(seen.size(), 2); // clear posts nothing
    }

    void listsWithoutContextAreEmpty()
    {
        TestEnv env(false);
        ServiceAppContext holder;
        QVERIFY(holder.getGreetingPromoImages().isEmpty());
        QVERIFY(holder.getPromotions().isEmpty());
        holder.setContext(contextWith(R"({"greetingPromoImages": ["a.png"]})"));
        QVERIFY(holder.getPromotions().isEmpty()); // no order
        QCOMPARE(holder.getGreetingPromoImages(), QStringList({"a.png"}));
    }

    void failedImagesStayLeftOutForLaterContexts()
    {
        TestEnv env(false);
        ServiceAppContext holder;
        holder.setContext(contextWith(kImages));
        holder.addFailedImageUrl("b.png");
        // One list of failures serves both getters: "pa.png" removes promotion A, "b.png" a
        // greeting image.
        holder.addFailedImageUrl("pa.png");
        // A repeated URL is not added twice and keeps its first position.
        holder.addFailedImageUrl("b.png");
        QCOMPARE(holder.failedImageUrls(), QStringList({"b.png", "pa.png"}));
        QCOMPARE(holder.getGreetingPromoImages(), QStringList({"a.png", "c.png"}));
        QCOMPARE(names(holder.getPromotions()), QStringList({"B", "C"}));

        // Clearing drops the context but not the failures, so the same JSON set again still yields
        // the shortened lists.
        holder.clear();
        holder.setContext(contextWith(kImages));
        QCOMPARE(holder.getGreetingPromoImages(), QStringList({"a.png", "c.png"}));
        QCOMPARE(names(holder.getPromotions()), QStringList({"B", "C"}));
        QCOMPARE(holder.failedImageUrls().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestServiceAppContext)
#include "test_service_app_context.moc"
