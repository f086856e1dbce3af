#include <QtTest>

#include "support/fake_http_server.h"
#include "support/libs/figma/tools_figma.h"
#include "support/test_env.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"
#include "ui/debug/debug_screen_model.h"
#include "ui/debug/figma_overlay_model.h"
#include "branding/services/service_varnel_debug.h"
#include "support/task_wait.h"

namespace {
const QString token = QStringLiteral("figd_test-token-0123456789abcdefghijklmnopqrstu");
const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                                           "0000000d49444154789c6360f8cfc0f01f0005000201a0e0c8f40000000049454e44ae426082");

// The default node is written `12-345`, as in a browser link; the images request has to ask for it
// as `12:345`.
QString link(const QString &node = QStringLiteral("12-345"))
{
    return QStringLiteral("https://design.example.invalid/design/FileKey42/Screens?node-id=%1&t=x").arg(node);
}

// The design service's REST API: the images answer names the picture on the same server.
struct DesignServer {
    FakeHttpServer server;
    int imagesStatus = 200;
    QByteArray imagesBody; // empty: the usual answer
    int pictureStatus = 200;
    QByteArray pictureBody = png;
    int delayFor12 = 0; // holds the answer for node 1:2 back

    DesignServer()
    {
        server.handler = [this](const RecordedRequest &r) {
            // The path alone tells the two requests of a download apart: anything outside
            // `/v1/images/` is taken as the fetch of the picture.
            if (r.path.startsWith(QLatin1String("/v1/images/"))) {
                const QString ids = r.query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded);
                QByteArray body = imagesBody;
                // For `12:345` the usual answer maps that id to `<base>/pictures/12_345.png`. The
                // answer is keyed by the requested id in its decoded form, so an id sent with a
                // dash would come back with a dash.
                if (body.isEmpty())
                    body = QStringLiteral("{\"err\":null,\"images\":{\"%1\":\"%2/pictures/%3.png\"}}")
                               .arg(ids, server.baseUrl(), QString(ids).replace(':', '_'))
                               .toUtf8();
                FakeAnswer a = FakeAnswer::json(imagesStatus, body);
                // Only the images answer is held back; the picture itself is served at once.
                if (ids == QLatin1String("1:2"))
                    a.delayMs = delayFor12;
                return a;
            }
            FakeAnswer a = FakeAnswer::text(pictureStatus, pictureBody);
            a.contentType = "image/png";
            return a;
        };
    }
};

// The subscription's callback points to this object, so it must not be moved. `count` stands
// before `sub`, so it is set before the first event can come and outlives the subscription. Create
// it after TestEnv, as it needs the event bus.
struct Updates {
    int count = 0;
    EventSubscription sub{service<ToolsEventBus>().subscribe<EventFigmaUpdate>([this](const EventFigmaUpdate &) { ++count; })};
};
} // namespace

class TestFigma : public QObject {
    Q_OBJECT
private slots:
    // A result needs both a file key with a segment before it and a node id that is not empty. The
    // id is percent-decoded (`1%3A2` gives `1:2`), but a dash stays a dash at this stage.
    void extractLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("fileKey"); // empty: no result
        QTest::addColumn<QString>("nodeId");
        QTest::newRow("design link") << link() << "FileKey42" << "12-345";
        QTest::newRow("file link") << "https://design.example.invalid/file/AbC/Name?node-id=1%3A2" << "AbC" << "1:2";
        QTest::newRow("no node id") << "https://design.example.invalid/file/AbC/Name?t=1" << "" << "";
        QTest::newRow("empty node id") << "https://design.example.invalid/file/AbC/Name?node-id=" << "" << "";
        QTest::newRow("one segment") << "https://design.example.invalid/AbC?node-id=1-2" << "" << "";
        QTest::newRow("not a link") << "%%%" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void extractLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, fileKey);
        QFETCH(QString, nodeId);
        const auto parts = ToolsFigma::extractFileKeyAndNodeId(link);
        QCOMPARE(parts.has_value(), !fileKey.isEmpty());
        if (parts) {
            QCOMPARE(parts->fileKey, fileKey);
            QCOMPARE(parts->nodeId, nodeId);
        }
    }

    // `requests` shows how far the download got: 0 means it stopped before the network, 1 that the
    // images answer ended it, 2 that the picture was asked for.
    void download_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("imagesStatus");
        QTest::addColumn<QByteArray>("imagesBody");
        QTest::addColumn<int>("pictureStatus");
        QTest::addColumn<QString>("error"); // empty: the picture arrives
        QTest::addColumn<int>("requests");
        QTest::newRow("picture") << link() << token << 200 << QByteArray() << 200 << "" << 2;
        QTest::newRow("no token") << link() << "" << 200 << QByteArray() << 200
                                  << "figmaToken is Empty. Please call ToolsFigma.init with figmaToken." << 0;
        QTest::newRow("no node id") << "https://design.example.invalid/file/AbC/Name" << token << 200 << QByteArray() << 200
                                    << "Error: not extracted" << 0;
        QTest::newRow("images refused") << link() << token << 403 << QByteArray("{\"status\":403,\"err\":\"Invalid token\"}") << 200
                                        << "Error: UNKNOWN" << 1;
        QTest::newRow("image missing") << link() << token << 200 << QByteArray("{\"images\":{\"12:345\":null}}") << 200
                                       << "Error: imageUrl == null" << 1;
        QTest::newRow("no images member") << link() << token << 200 << QByteArray("{\"err\":\"x\"}") << 200 << "Error: imageUrl == null" << 1;
        // An address that is not http or https has to end the download after the first request, so
        // a server's answer cannot make the application open a local file.
        QTest::newRow("local file refused") << link() << token << 200 << QByteArray("{\"images\":{\"12:345\":\"file:///etc/passwd\"}}") << 200
                                            << "Error: imageUrl is not a web address" << 1;
        // The body ends in the byte FF, which is not valid UTF-8. Decoding turns it into the
        // replacement character U+FFFD, written here as its bytes EF BF BD.
        QTest::newRow("picture gone") << link() << token << 200 << QByteArray() << 404 << "Error: not here \xEF\xBF\xBD" << 2;
    }
    void download()
    {
        QFETCH(QString, link);
        QFETCH(QString, token);
        QFETCH(QString, error);
        TestEnv env;
        DesignServer design;
        QFETCH(int, imagesStatus);
        QFETCH(QByteArray, imagesBody);
        QFETCH(int, pictureStatus);
        design.imagesStatus = imagesStatus;
        design.imagesBody = imagesBody;
        design.pictureStatus = pictureStatus;
        design.pictureBody = pictureStatus == 200 ? png : QByteArray("not here \xFF");
        auto &figma = service<ToolsFigma>();
        // The trailing slash is deliberate: the path expected below has no double slash.
        // onlyTheLastLinkCounts() passes the same kind of address without one.
        figma.init(token, design.server.baseUrl() + QLatin1Char('/'));
        Updates updates;

        const auto picture = waitTask(figma.setFigmaUrl(link));
        // QTEST compares with the row's column of that name and needs equal types, hence the cast
        // to int.
        QTEST(int(design.server.requests.size()), "requests");
        // The link is stored in every row, also when the download fails or never reaches the
        // network.
        QCOMPARE(service<ToolsStorage>().getString(ToolsFigma::figmaUrlKey), link);
        QVERIFY(!figma.loading());
        QCOMPARE(updates.count, 2); // loading, then the outcome
        if (error.isEmpty()) {
            QCOMPARE(picture.value(), png);
            QCOMPARE(figma.picture().value(), png);
            QVERIFY(!figma.error());
            // "12-345" is asked for as "12:345", with the token header.
            const RecordedRequest &images = design.server.requests.front();
            QCOMPARE(images.path, QStringLiteral("/v1/images/FileKey42"));
            QCOMPARE(images.query.queryItemValue("ids", QUrl::FullyDecoded), QStringLiteral("12:345"));
            QCOMPARE(images.query.queryItemValue("format"), QStringLiteral("png"));
            QCOMPARE(images.header("X-Figma-Token"), token.toUtf8());
            QVERIFY(!design.server.requests.back().hasHeader("X-Figma-Token")); // the picture's host gets no token
        } else {
            QVERIFY(!picture);
            QVERIFY(!figma.picture());
            QCOMPARE(figma.error().value(), error);
            QVERIFY(env.logContains(QStringLiteral("[ToolsFigma.setFigmaUrl] Error  ERROR: ") + error));
        }
        if (!token.isEmpty())
            QVERIFY2(!env.logContains(token), "the token is never logged");
    }

    // Two downloads overlap and the older one ends last. It may finish and return its own picture,
    // but it must not replace the link or picture of the newer one.
    void onlyTheLastLinkCounts()
    {
        TestEnv env;
        DesignServer design;
        design.delayFor12 = 400; // the first link's answer arrives last
        auto &figma = service<ToolsFigma>();
        figma.init(token, design.server.baseUrl());
        auto first = figma.setFigmaUrl(link(QStringLiteral("1-2")));
        auto second = figma.setFigmaUrl(link(QStringLiteral("3-4")));
        QVERIFY(waitTask(std::move(second)).has_value());
        QCOMPARE(figma.link(), link(QStringLiteral("3-4")));
        QVERIFY(figma.picture());
        // Changed only after the second download is complete and while the first still waits for
        // its images answer. The first one therefore fetches these bytes, and the comparison with
        // `png` below would fail if it stored them.
        design.pictureBody = "stale";
        QVERIFY(waitTask(std::move(first)).has_value()); // finished, but dropped
        QCOMPARE(figma.picture().value(), png);
        QCOMPARE(figma.link(), link(QStringLiteral("3-4")));
        QCOMPARE(service<ToolsStorage>().getString(ToolsFigma::figmaUrlKey), link(QStringLiteral("3-4")));
    }

    void settingsSection()
    {
        TestEnv env;
        env.reg().registerLazySingleton<ServiceVarnelDebug>([] { return std::make_shared<ServiceVarnelDebug>(); });
        // Stored before the model is built, because the model is expected to show the link right
        // after construction.
        service<ToolsStorage>().putString(ToolsFigma::figmaUrlKey, link());
        Updates updates;
        DebugScreenModel model;
        QCOMPARE(model.figmaUrl(), link()); // filled with the stored link
        QVERIFY(!model.figmaEnabled());
        // Built while the overlay is off, so the later check also shows that an existing model
        // follows the switch.
        FigmaOverlayModel overlay;
        QVERIFY(!overlay.enabled());
        model.setFigmaEnabled(true);
        QVERIFY(service<ToolsFigma>().isFigmaEnabled());
        // Switching on announces one change, unlike a download, which announces two.
        QCOMPARE(updates.count, 1);
        // On without a link or picture: the app in its column, an empty panel.
        QVERIFY(overlay.enabled());
        QVERIFY(!overlay.hasPicture());
        QCOMPARE(overlay.errorText(), QString());
    }

    // The offset is kept within -2000 to 4000, both ends included. A value outside is moved to the
    // nearer end, not refused: 4000.1 becomes 4000.0.
    void offsetIsClamped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << 120.5 << 120.5;
        QTest::newRow("above") << 4000.1 << 4000.0;
        QTest::newRow("below") << -2500.0 << -2000.0;
        QTest::newRow("upper end") << 4000.0 << 4000.0;
    }
    void offsetIsClamped()
    {
        TestEnv env;
        FigmaOverlayModel overlay;
        QFETCH(double, value);
        overlay.setTopOffset(value);
        QTEST(overlay.topOffset(), "expected");
        QCOMPARE(overlay.alpha(), 0.7);
        QCOMPARE(overlay.alphaText(), QStringLiteral("0.70"));
    }

    void pressAndHold()
    {
        TestEnv env;
        FigmaOverlayModel overlay;
        // A short tap: 0.1 either way.
        overlay.touchDown(true);
        QVERIFY(overlay.pressTimer().isActive());
        // A press becomes a hold after 500 ms. A release before that moves the offset by a single
        // step of 0.1, up for true and down for false.
        QCOMPARE(overlay.pressTimer().interval(), 500);
        overlay.touchUp();
        QCOMPARE(overlay.topOffset(), 0.1);
        overlay.touchDown(false);
        overlay.touchUp();
        QCOMPARE(overlay.topOffset(), 0.0);

        // Held for a second: 500 ms, then a 15 ms tick for the remaining 500 ms (33 ticks of 0.2).
        overlay.touchDown(true);
        // Fires the timer without waiting. `timeout` is a private signal that other code cannot
        // emit directly, so it is invoked by name.
        QMetaObject::invokeMethod(&overlay.pressTimer(), "timeout");
        QVERIFY(overlay.repeatTimer().isActive());
        QCOMPARE(overlay.repeatTimer().interval(), 15);
        // Integer division gives 33 ticks.
        for (int i = 0; i < 500 / 15; ++i)
            QMetaObject::invokeMethod(&overlay.repeatTimer(), "timeout");
        overlay.touchUp();
        QVERIFY(!overlay.repeatTimer().isActive() && !overlay.pressTimer().isActive());
        // Starting from 0.0, 33 ticks of 0.2 give 6.6; a tap step added on release would give 6.7.
        // The tolerance absorbs the rounding of the repeated additions.
        QVERIFY(qAbs(overlay.topOffset() - 6.6) < 1e-9); // about 6.7; no extra tap step

        // A held minus stops at the lower end.
        overlay.setTopOffset(-1999.9);
        // From -1999.9 the first tick of 0.2 would already reach -2000.1. The remaining ticks must
        // leave the offset at the end of the range; without the clamp five ticks would give
        // -2000.9.
        overlay.touchDown(false);
        QMetaObject::invokeMethod(&overlay.pressTimer(), "timeout");
        for (int i = 0; i < 5; ++i)
            QMetaObject::invokeMethod(&overlay.repeatTimer(), "timeout");
        overlay.touchUp();
        QCOMPARE(overlay.topOffset(), -2000.0);
    }
};

QTEST_MAIN(TestFigma)
#include "test_figma.moc"
