#pragma once
// What the two loyalty cards of the order layout show, decided from the
// current context and the design in force: the client card (greeting, avatar,
// points, message) and the anonymous card (texts with numbers picked out, QR
// code). Both rebuild on every context change, design update and change of
// the display scale (the text styles are scaled by the font factor).
#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "branding/models/text_style.h"
#include "support/tools/tools_event_bus.h"
#include "ui/design/scale_subscription.h"

// The avatar or its placeholder, as WidgetProfileImage draws it.
struct ProfilePicture {
    QString networkUrl;   // the client's picture (http(s) only), else empty
    QString placeholderAsset;      // "assets/images/..." when the placeholder is an asset
    QString placeholderNetworkUrl; // the placeholder from the debug configuration's host
    bool placeholderIsSvg = true;
    QColor placeholderTint;        // the default placeholder's colour; invalid: the picture's own colours
    QColor placeholderBackground;
    // "image://tinted/<aarrggbb>/<asset>" when tinted, else "qrc:/<asset>".
    QString assetSource() const;
};

class LoyaltyCardsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Which card the left panel shows: "client" when the order has a client, else "anonym" when that
    // card has something to show, else "".
    Q_PROPERTY(QString panel READ panel NOTIFY changed)
    // Client card.
    Q_PROPERTY(bool clientVisible READ clientVisible NOTIFY changed)
    Q_PROPERTY(double clientHeight READ clientHeight NOTIFY changed) // design units (h)
    Q_PROPERTY(bool showPoints READ showPoints NOTIFY changed)
    Q_PROPERTY(bool showMessage READ showMessage NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString clientName READ clientName NOTIFY changed)
    Q_PROPERTY(QString pointsLabel READ pointsLabel NOTIFY changed)
    Q_PROPERTY(QString points READ points NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString placeholderAsset READ placeholderAsset NOTIFY changed)
    Q_PROPERTY(QString placeholderNetworkUrl READ placeholderNetworkUrl NOTIFY changed)
    Q_PROPERTY(bool placeholderIsSvg READ placeholderIsSvg NOTIFY changed)
    Q_PROPERTY(QColor placeholderTint READ placeholderTint NOTIFY changed)
    Q_PROPERTY(QColor placeholderBackground READ placeholderBackground NOTIFY changed)
    // What an Image shows for the asset placeholder: the tinted picture, or the asset as it is.
    Q_PROPERTY(QString placeholderSource READ placeholderSource NOTIFY changed)
    // Anonymous card.
    Q_PROPERTY(bool anonymVisible READ anonymVisible NOTIFY changed)
    Q_PROPERTY(double anonymHeight READ anonymHeight CONSTANT) // design units (h)
    Q_PROPERTY(QString anonymGreeting READ anonymGreeting NOTIFY changed)
    Q_PROPERTY(QString anonymText READ anonymText NOTIFY changed)
    Q_PROPERTY(QVariantList anonymRuns READ anonymRuns NOTIFY changed) // [{text, color, digits}]
    Q_PROPERTY(QString anonymStyledText READ anonymStyledText NOTIFY changed)
    Q_PROPERTY(bool showQr READ showQr NOTIFY changed)
    Q_PROPERTY(QString qrData READ qrData NOTIFY changed)
    Q_PROPERTY(QString qrSymbology READ qrSymbology CONSTANT)
    Q_PROPERTY(double qrSize READ qrSize CONSTANT) // design units (f)
    // Both cards.
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY changed)
    Q_PROPERTY(QColor smallColor READ smallColor NOTIFY changed)
    Q_PROPERTY(QColor nameColor READ nameColor NOTIFY changed)
    Q_PROPERTY(QColor messageColor READ messageColor NOTIFY changed)
    Q_PROPERTY(QVariantMap smallStyle READ smallStyle NOTIFY changed)
    Q_PROPERTY(QVariantMap nameStyle READ nameStyle NOTIFY changed)
    Q_PROPERTY(QVariantMap messageStyle READ messageStyle NOTIFY changed)
public:
    explicit LoyaltyCardsModel(QObject *parent = nullptr);

    Q_INVOKABLE void refresh();

    QString panel() const
    {
        return _clientVisible ? QStringLiteral("client") : _anonymVisible ? QStringLiteral("anonym") : QString();
    }
    bool clientVisible() const { return _clientVisible; }
    double clientHeight() const { return _clientHeight; }
    bool showPoints() const { return _showPoints; }
    bool showMessage() const { return !_message.isEmpty(); }
    QString greeting() const { return _greeting; }
    QString clientName() const { return _clientName; }
    QString pointsLabel() const { return _pointsLabel; }
    QString points() const { return _points; }
    QString message() const { return _message; }
    QString avatarUrl() const { return _picture.networkUrl; }
    QString placeholderAsset() const { return _picture.placeholderAsset; }
    QString placeholderNetworkUrl() const { return _picture.placeholderNetworkUrl; }
    bool placeholderIsSvg() const { return _picture.placeholderIsSvg; }
    QColor placeholderTint() const { return _picture.placeholderTint; }
    QColor placeholderBackground() const { return _picture.placeholderBackground; }
    QString placeholderSource() const { return _picture.assetSource(); }
    const ProfilePicture &picture() const { return _picture; }

    bool anonymVisible() const { return _anonymVisible; }
    double anonymHeight() const { return 208; }
    QString anonymGreeting() const { return _anonymGreeting; }
    QString anonymText() const { return _anonymText; }
    QVariantList anonymRuns() const { return _anonymRuns; }
    QString anonymStyledText() const { return _anonymStyled; }
    bool showQr() const { return !_qrData.isEmpty(); }
    QString qrData() const { return _qrData; }
    QString qrSymbology() const { return QStringLiteral("qr"); }
    double qrSize() const { return 168; }

    QColor cardColor() const { return _cardColor; }
    QColor smallColor() const { return _smallColor; }
    QColor nameColor() const { return _nameColor; }
    QColor messageColor() const { return _messageColor; }
    QVariantMap smallStyle() const { return _smallStyle; }
    QVariantMap nameStyle() const { return _nameStyle; }
    QVariantMap messageStyle() const { return _messageStyle; }

    // The anonymous text cut into runs of digits and the text between them, in order.
    static QVariantList digitRuns(const QString &text, const QColor &textColor, const QColor &digitColor);
    // The avatar of the current context's client and the design's placeholder.
    static ProfilePicture profilePicture();

signals:
    void changed();

private:
    std::shared_ptr<ToolsEventBus> _bus;
    EventSubscription _contextChanged;
    QMetaObject::Connection _design;
    ScaleSubscription _scale;

    bool _clientVisible = false;
    double _clientHeight = 0;
    bool _showPoints = false;
    QString _greeting, _clientName, _pointsLabel, _points, _message;
    ProfilePicture _picture;
    bool _anonymVisible = false;
    QString _anonymGreeting, _anonymText, _anonymStyled, _qrData;
    QVariantList _anonymRuns;
    QColor _cardColor, _smallColor, _nameColor, _messageColor;
    QVariantMap _smallStyle, _nameStyle, _messageStyle;
};
