#pragma once
// The promotions carousel (WidgetPromoBar) without its drawing: the pages made
// from the context's recommendations and promotions, endless paging from a
// start page of 10 x count, the current index, the 6-second auto-scroll and
// the preloading of every picture. QML lays the pages out and animates them;
// it reports the page position and obeys jumpRequested/animateRequested.
#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "app/models/context/promotion.h"
#include "app/models/context/recommendation.h"
#include "support/tools/tools_event_bus.h"

#include "ui/controls/text_size_group.h"

// Consecutive groups of at most four, in order; the last may be shorter.
template <class T> QList<QList<T>> toQuadrupleList(const QList<T> &list)
{
    QList<QList<T>> groups;
    for (qsizetype i = 0; i < list.size(); i += 4)
        groups.append(list.mid(i, 4));
    return groups;
}

// Rows of two, in order; the last may be a single.
template <class T> QList<QList<T>> toDoubleList(const QList<T> &list)
{
    QList<QList<T>> rows;
    for (qsizetype i = 0; i < list.size(); i += 2)
        rows.append(list.mid(i, 2));
    return rows;
}

// One page of the carousel: a group of 1 to 4 recommendations, or one promotion.
using PromoBarItem = std::variant<QList<Recommendation>, Promotion>;

// Recommendation groups first, then every promotion in its order.
std::vector<PromoBarItem> initAllItems(const QList<Promotion> &promotions, const QList<Recommendation> &recommendations);

// Where a card of a group sits on its page: a 2 x 2 grid counted from the top left.
struct PromoCardCell {
    int indexInGroup = 0;
    int row = 0;    // 0 top, 1 bottom
    int column = 0; // 0 left, 1 right
    bool operator==(const PromoCardCell &) const = default;
};
// Rows stack from the bottom (cards 1 and 2 at the bottom, 3 and 4 above); a group of two takes the upper
// half, with an invisible copy below. A group of one is centred alone and has no cells.
QList<PromoCardCell> groupCells(int groupSize);

// The index shown at a page position: the integer part, plus one when the fraction is above one half.
int pageAt(double position);
// The non-negative remainder.
int positiveModulo(int value, int count);

// The ticking of the auto-scroll, replaceable in tests.
class PromoBarTimer {
public:
    virtual ~PromoBarTimer() = default;
    virtual void start(std::chrono::milliseconds period, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class PromoBarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY countChanged)
    Q_PROPERTY(int startPage READ startPage NOTIFY countChanged)
    Q_PROPERTY(bool interactive READ interactive NOTIFY countChanged)
    Q_PROPERTY(bool singlePromotion READ singlePromotion NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool followContext READ followContext WRITE setFollowContext NOTIFY followContextChanged)
    Q_PROPERTY(TextSizeGroup *sizeGroup READ sizeGroup CONSTANT)
    // Frame, in design units: page corner radius (f; 0 in modern), margin around the page (modern only),
    // the indicator's distance from the bottom (h).
    Q_PROPERTY(double pageRadius READ pageRadius NOTIFY frameChanged)
    Q_PROPERTY(double pageMargin READ pageMargin NOTIFY frameChanged)
    Q_PROPERTY(double indicatorOffset READ indicatorOffset NOTIFY frameChanged)
    // The page's side in pixels: 344.w on a square design, else 500.f (the space given may cut it).
    Q_PROPERTY(double pageSide READ pageSide NOTIFY frameChanged)
    // Width : height of a card alone on its page and of a card in a grid.
    Q_PROPERTY(double singleCardRatio READ singleCardRatio CONSTANT)
    Q_PROPERTY(double gridCardRatio READ gridCardRatio CONSTANT)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "promotion", "group" or "empty"
        ItemIndexRole,
        PromotionRole,   // map: name, imageUrl, tags
        CardsRole,       // list of recommendation maps, in group order
        CellsRole,       // list of {index, row, column}
        GhostRowRole,    // a group of two: the invisible copy below
        SingleCardRole,  // a group of one
        AccessibleNameRole,
    };
    Q_ENUM(Role)

    static constexpr std::chrono::milliseconds autoScrollPeriod{6000};
    static constexpr int turnDurationMs = 500;
    // Endless in practice: the first tick brings the position back near the start.
    static constexpr int unboundedPages = 1000000;

    explicit PromoBarModel(QObject *parent = nullptr);
    ~PromoBarModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // New lists: the pages are rebuilt; the position, its page and the timer are kept.
    void setLists(const QList<Promotion> &promotions, const QList<Recommendation> &recommendations);
    const std::vector<PromoBarItem> &allItems() const { return _items; }

    int count() const { return int(_items.size()); }
    int pageCount() const;
    int startPage() const { return 10 * count(); }
    bool interactive() const { return count() > 1; }
    bool singlePromotion() const { return _promotionCount == 1; }
    int currentIndex() const { return _currentIndex; }
    double position() const { return _position; }
    void setPosition(double position);
    bool shown() const { return _shown; }
    void setShown(bool shown);
    bool followContext() const { return _followContext; }
    void setFollowContext(bool follow);
    TextSizeGroup *sizeGroup() const { return _sizeGroup; }
    double pageRadius() const;
    double pageMargin() const;
    double indicatorOffset() const;
    double pageSide() const;
    static double singleCardRatio() { return 427.0 / 548.0; }
    static double gridCardRatio() { return 176.0 / 225.0; }

    // One auto-scroll step (what the timer runs).
    Q_INVOKABLE void tick();
    // Restarts the 6 seconds.
    Q_INVOKABLE void startAutoScroll();
    bool autoScrollActive() const { return _timer->isActive(); }
    void setTimer(std::unique_ptr<PromoBarTimer> timer);
    // Asks the image cache for every picture of the bar: promotions first, then dishes.
    void preloadCovers() const;

signals:
    void countChanged();
    void currentIndexChanged();
    void positionChanged();
    void shownChanged();
    void followContextChanged();
    void frameChanged();
    // Move to the page at once (no animation).
    void jumpRequested(int page);
    // Animate to the page over the duration with an ease-in-out curve.
    void animateRequested(int page, int durationMs);

private:
    void loadFromContext();
    void updateCurrentIndex();

    std::vector<PromoBarItem> _items;
    int _promotionCount = 0;
    double _position = 0;
    int _page = 0;
    int _currentIndex = 0;
    bool _shown = true;
    bool _followContext = false;
    TextSizeGroup *_sizeGroup;
    std::unique_ptr<PromoBarTimer> _timer;
    EventSubscription _contextSubscription;
    int _scaleListener = -1;
};
