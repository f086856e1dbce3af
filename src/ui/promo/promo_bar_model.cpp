/*
 * Turns the promotions and recommendations of the app context into the rows of a carousel and
 * decides when the view turns a page. Context changes arrive through setLists, which swaps the
 * items, tells the view which rows changed and starts the timer when an empty bar gets content.
 * With two or more items the row count is a fixed large number, and row, page and position are
 * mapped back to an item by remainder. The view reports movement through setPosition, while tick
 * sends it requests to jump or animate. Services are looked up in the registry, and each use first
 * checks that the service is registered.
 */
#include "ui/promo/promo_bar_model.h"

#include <QTimer>
#include <cmath>

#include "app/services/service_app_context.h"
#include "app/services/service_dish_images.h"
#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "support/images/image_cache.h"
#include "ui/controls/text_size_group.h"

namespace {
class QtPromoBarTimer : public PromoBarTimer {
public:
    void start(std::chrono::milliseconds period, std::function<void()> onTick) override
    {
        // The old callback is disconnected before the new one is connected. Without that, each
        // restart would leave one more connection, and a single timeout would run several ticks. A
        // restart can also come from inside a tick, by way of setPosition and updateCurrentIndex.
        _timer.stop();
        QObject::disconnect(&_timer, nullptr, nullptr, nullptr);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, std::move(onTick));
        _timer.start(period);
    }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

QVariantMap recommendationMap(const Recommendation &r)
{
    // Price and weight go out as finished text, so the view does no number formatting.
    return {{QStringLiteral("name"), r.name},
            {QStringLiteral("imageUrl"), r.imageUrl},
            {QStringLiteral("price"), r.price.toString()},
            {QStringLiteral("weight"), r.weight.toString()},
            {QStringLiteral("weightType"), r.weightType}};
}
} // namespace

std::vector<PromoBarItem> initAllItems(const QList<Promotion> &promotions, const QList<Recommendation> &recommendations)
{
    // Five recommendations and two promotions give four pages: a group of four, a group of one,
    // then the two promotions.
    std::vector<PromoBarItem> items;
    for (const QList<Recommendation> &group : toQuadrupleList(recommendations))
        items.emplace_back(group);
    for (const Promotion &promotion : promotions)
        items.emplace_back(promotion);
    return items;
}

QList<PromoCardCell> groupCells(int groupSize)
{
    QList<PromoCardCell> cells;
    if (groupSize <= 1)
        return cells;
    QList<int> indexes;
    for (int i = 0; i < groupSize; ++i)
        indexes.append(i);
    // For three cards the rows are {0, 1} and {2}: cards 0 and 1 get row 1 (bottom), card 2 gets
    // row 0, column 0.
    const QList<QList<int>> rows = toDoubleList(indexes);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Row 0 at the bottom; a single row sits in the upper half above its invisible copy.
        const int fromTop = rows.size() == 1 ? 0 : int(rows.size() - 1 - r);
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            cells.append(PromoCardCell{rows[r][c], fromTop, int(c)});
    }
    return cells;
}

int pageAt(double position)
{
    // Exactly half stays on the lower page: 2.5 gives 2, 2.6 gives 3. Rounding down also holds
    // below zero: -0.3 has whole -1 and fraction 0.7, which gives 0.
    const double whole = std::floor(position);
    return int(whole) + (position - whole > 0.5 ? 1 : 0);
}

int positiveModulo(int value, int count)
{
    // An empty bar has index 0, and the remainder below never divides by zero.
    if (count <= 0)
        return 0;
    // The remainder in C++ takes the sign of the value: -1 % 3 is -1, which becomes 2.
    const int r = value % count;
    return r < 0 ? r + count : r;
}

PromoBarModel::PromoBarModel(QObject *parent)
    : QAbstractListModel(parent), _sizeGroup(new TextSizeGroup(this)), _timer(std::make_unique<QtPromoBarTimer>())
{
    if (registry().isRegistered<ServiceVarnelDesign>())
        connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this, &PromoBarModel::frameChanged);
    if (registry().isRegistered<ServiceDisplayScale>())
        _scaleListener = service<ServiceDisplayScale>().addListener([this] { emit frameChanged(); });
}

double PromoBarModel::pageSide() const
{
    if (!registry().isRegistered<ServiceDisplayScale>())
        return 500;
    const ServiceDisplayScale &scale = service<ServiceDisplayScale>();
    return scale.isWideScreen() ? scale.scaleF(500) : scale.scaleW(344);
}

double PromoBarModel::pageRadius() const
{
    // The registration test comes first, so the preset is not asked for without the design
    // service.
    if (!registry().isRegistered<ServiceVarnelDesign>() || isModern())
        return 0;
    return service<ServiceVarnelDesign>().designConfig().roundedCard.value_or(16);
}

double PromoBarModel::pageMargin() const { return registry().isRegistered<ServiceVarnelDesign>() && isModern() ? 20 : 0; }

double PromoBarModel::indicatorOffset() const
{
    return registry().isRegistered<ServiceVarnelDesign>()
            && service<ServiceVarnelDesign>().activePreset() == DesignPreset::classic
        ? 10
        : 20;
}

PromoBarModel::~PromoBarModel()
{
    _timer->stop();
    // The listener captures this, so it must not outlive the model. An id of -1 means none was
    // added, and the service may have left the registry since then.
    if (_scaleListener >= 0 && registry().isRegistered<ServiceDisplayScale>())
        service<ServiceDisplayScale>().removeListener(_scaleListener);
}

// The timer must not be null, as it is used without a check elsewhere. If the old one was running,
// the new one starts with a full period.
void PromoBarModel::setTimer(std::unique_ptr<PromoBarTimer> timer)
{
    const bool wasActive = _timer->isActive();
    _timer->stop();
    _timer = std::move(timer);
    if (wasActive)
        startAutoScroll();
}

int PromoBarModel::pageCount() const
{
    const int n = count();
    return n <= 1 ? n : unboundedPages;
}

int PromoBarModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : pageCount(); }

QHash<int, QByteArray> PromoBarModel::roleNames() const
{
    return {{KindRole, "kind"},         {ItemIndexRole, "itemIndex"},     {PromotionRole, "promotion"},
            {CardsRole, "cards"},       {CellsRole, "cells"},             {GhostRowRole, "ghostRow"},
            {SingleCardRole, "singleCard"}, {AccessibleNameRole, "accessibleName"}};
}

QVariant PromoBarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || _items.empty())
        return {};
    // Many rows share one item: with three items, row 7 shows item 1.
    const int itemIndex = positiveModulo(index.row(), count());
    const PromoBarItem &item = _items[size_t(itemIndex)];
    const auto *promotion = std::get_if<Promotion>(&item);
    const auto *group = std::get_if<QList<Recommendation>>(&item);
    switch (role) {
    case KindRole:
        // A group without cards is told apart as "empty"; initAllItems makes no such group.
        return promotion ? QStringLiteral("promotion") : group && !group->isEmpty() ? QStringLiteral("group") : QStringLiteral("empty");
    case ItemIndexRole:
        return itemIndex;
    case PromotionRole:
        if (!promotion)
            return QVariantMap();
        return QVariantMap{{QStringLiteral("name"), promotion->name},
                           {QStringLiteral("imageUrl"), promotion->imageUrl},
                           {QStringLiteral("tags"), promotion->tags}};
    case CardsRole: {
        QVariantList cards;
        if (group)
            for (const Recommendation &r : *group)
                cards.append(recommendationMap(r));
        return cards;
    }
    case CellsRole: {
        QVariantList cells;
        if (group)
            for (const PromoCardCell &c : groupCells(int(group->size())))
                cells.append(QVariantMap{{QStringLiteral("index"), c.indexInGroup},
                                         {QStringLiteral("row"), c.row},
                                         {QStringLiteral("column"), c.column}});
        return cells;
    }
    case GhostRowRole:
        return group && group->size() == 2;
    case SingleCardRole:
        return group && group->size() == 1;
    case AccessibleNameRole:
        return promotion ? promotion->name : QString();
    }
    return {};
}

void PromoBarModel::setLists(const QList<Promotion> &promotions, const QList<Recommendation> &recommendations)
{
    std::vector<PromoBarItem> items = initAllItems(promotions, recommendations);
    const bool sameItems = items == _items;
    const int promotionCount = int(promotions.size());
    if (sameItems && promotionCount == _promotionCount)
        return;
    const int oldCount = count();
    const int oldPages = pageCount();
    const bool singleChanged = promotionCount != _promotionCount;
    const int newPages = items.size() <= 1 ? int(items.size()) : unboundedPages;

    // Stable rows: only a change between none, one and many pages inserts or removes rows.
    if (newPages > oldPages) {
        // The items are swapped between the begin and end calls, because rowCount is derived from
        // them and must change exactly there. Going from one item to three inserts rows 1 to
        // 999999; going from three to five inserts none.
        beginInsertRows({}, oldPages, newPages - 1);
        _items = std::move(items);
        _promotionCount = promotionCount;
        endInsertRows();
    } else if (newPages < oldPages) {
        beginRemoveRows({}, newPages, oldPages - 1);
        _items = std::move(items);
        _promotionCount = promotionCount;
        endRemoveRows();
    } else {
        _items = std::move(items);
        _promotionCount = promotionCount;
    }
    // Rows that exist both before and after may now show another item, so all of them are reported
    // as changed.
    const int kept = std::min(oldPages, newPages);
    if (kept > 0 && (!sameItems || singleChanged))
        emit dataChanged(index(0), index(kept - 1));

    // singlePromotion shares this signal, so it is also sent when the number of promotions changes
    // but the number of pages does not.
    if (count() != oldCount || singleChanged)
        emit countChanged();
    if (count() == 0) {
        _timer->stop();
        if (_currentIndex != 0) {
            _currentIndex = 0;
            emit currentIndexChanged();
        }
    } else if (oldCount == 0) {
        // A bar that was empty starts again like a new one.
        _page = startPage();
        // The fields are set directly, not through setPosition, so the signals and the timer start
        // have to follow here.
        _position = startPage();
        _currentIndex = 0;
        emit positionChanged();
        emit currentIndexChanged();
        emit jumpRequested(startPage());
        startAutoScroll();
    }
    preloadCovers();
}

void PromoBarModel::setPosition(double position)
{
    if (position == _position)
        return;
    _position = position;
    emit positionChanged();
    updateCurrentIndex();
}

void PromoBarModel::updateCurrentIndex()
{
    const int page = pageAt(_position);
    // An automatic turn passes here too once the reported position is over half way, so the next
    // period counts from that moment.
    if (page != _page) {
        _page = page;
        // A guest who swiped gets a full period on the new page.
        if (count() > 0)
            startAutoScroll();
    }
    const int index = positiveModulo(page, count());
    if (index != _currentIndex) {
        _currentIndex = index;
        emit currentIndexChanged();
    }
}

void PromoBarModel::setShown(bool shown)
{
    if (shown == _shown)
        return;
    // The timer is left running while the bar is hidden; tick checks the flag and does nothing.
    _shown = shown;
    emit shownChanged();
}

void PromoBarModel::startAutoScroll()
{
    _timer->start(autoScrollPeriod, [this] { tick(); });
}

void PromoBarModel::tick()
{
    if (!_shown || _items.empty())
        return;
    int page = int(std::floor(_position));
    // With three items the start page is 30: the first tick jumps to page 0, which shows the same
    // item, and animates to 1. Later, page 4 becomes 1 and the turn goes to 2. The remainder keeps
    // the item, so only the page number changes.
    if (page > count()) {
        page = positiveModulo(page, count());
        setPosition(page);
        emit jumpRequested(page);
    }
    emit animateRequested(page + 1, turnDurationMs);
}

void PromoBarModel::preloadCovers() const
{
    if (!registry().isRegistered<ImageCache>())
        return;
    ImageCache &cache = service<ImageCache>();
    for (const PromoBarItem &item : _items)
        if (const auto *promotion = std::get_if<Promotion>(&item); promotion && !promotion->imageUrl.isEmpty())
            cache.preload(promotion->imageUrl);
    // Groups stand before promotions in the items, so a second pass is needed to ask for dishes
    // last. Dish pictures are requested with their own accept headers.
    for (const PromoBarItem &item : _items)
        if (const auto *group = std::get_if<QList<Recommendation>>(&item))
            for (const Recommendation &r : *group)
                if (!r.imageUrl.isEmpty())
                    cache.preload(r.imageUrl, ServiceDishImages::acceptHeaders());
}

void PromoBarModel::setFollowContext(bool follow)
{
    if (follow == _followContext)
        return;
    _followContext = follow;
    emit followContextChanged();
    // The earlier subscription is dropped in either case. Turning following off keeps the lists
    // already shown.
    _contextSubscription.reset();
    if (follow && registry().isRegistered<ToolsEventBus>()) {
        _contextSubscription = EventSubscription(
            service<ToolsEventBus>().subscribe<EventAppContextChanged>([this](const EventAppContextChanged &) { loadFromContext(); }));
    }
    // The context may have been set before the subscription, so it is read once now and not only
    // at the next event.
    if (follow)
        loadFromContext();
}

void PromoBarModel::loadFromContext()
{
    if (!registry().isRegistered<ServiceAppContext>())
        return;
    const ServiceAppContext &context = service<ServiceAppContext>();
    // Without a payload or an order this stays empty, and the bar shows promotions alone.
    QList<Recommendation> recommendations;
    if (context.payload() && context.payload()->order)
        recommendations = context.payload()->order->loyalty.recommendations;
    setLists(context.getPromotions(), recommendations);
}
