// The dialog navigator without a window: what each way out of a dialog
// returns, which dialogs ignore taps outside and the back action, what an
// alert logs, and the decisions of the service dialogs' models.
#include <QRegularExpression>
#include <QtTest>

#include "app/services/dialog_navigator.h"
#include "support/async/run_detached.h"
#include "branding/services/service_varnel_design.h"
#include "branding/translate/fill_placeholders.h"
#include "support/branding_test_env.h"
#include "ui/design/design_model.h"
#include "ui/shell/dialog_host.h"
#include "ui/design/view_look.h"
#include "ui/service/dialog_connect_model.h"
#include "ui/controls/tap_guard.h"
#include "ui/shell/widget_alert_model.h"

namespace {
// A dialog's task, started; done and value once it completes.
struct Pending {
    bool done = false;
    QVariant value;
};
// Starts the task at once and returns while it may still be waiting. The lambda captures nothing:
// the task and the shared state go in as parameters, which a coroutine keeps in its own frame,
// whereas captures would die with the temporary lambda at the first suspension. Sharing the state
// lets the test and the coroutine end in either order.
std::shared_ptr<Pending> started(QCoro::Task<QVariant> task)
{
    auto pending = std::make_shared<Pending>();
    runDetached([](QCoro::Task<QVariant> t, std::shared_ptr<Pending> p) -> QCoro::Task<> {
        // The value goes in before done is set, so whoever sees done can read the result.
        p->value = co_await std::move(t);
        p->done = true;
    }(std::move(task), pending));
    return pending;
}

// How a test leaves an open alert, as the frame and the alert pass it on.
void leave(DialogRoute &route, const QString &how)
{
    // The route must hold an alert: for another model the cast gives null, and the two button
    // branches use it unchecked. An unknown word in how does nothing, so a misspelled row looks
    // like a dialog that stays open.
    auto *alert = qobject_cast<WidgetAlertModel *>(route.model());
    if (how == QLatin1String("primary"))
        alert->primaryTap();
    else if (how == QLatin1String("secondary"))
        alert->secondaryTap();
    else if (how == QLatin1String("outside") || how == QLatin1String("closeIcon"))
        route.cancelTap(); // both reach the same handler in the frame
    else if (how == QLatin1String("back"))
        route.backAttempt();
}

AlertRequest confirmation(bool cancelable)
{
    AlertRequest alert;
    alert.title = QStringLiteral("Подключение");
    alert.message = QStringLiteral("Подключить?");
    // The confirming answer is this string, not a bool. alertResults expects it back unchanged
    // from the primary button.
    alert.onButtonTapResult = QStringLiteral("true");
    alert.secondaryButtonText = QStringLiteral("Отмена");
    alert.isError = false;
    alert.barrierDismissible = cancelable;
    return alert;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the slot of the same name. Where a test builds a host or a model, BrandingTestEnv
// comes first, so that it is destroyed last.
class TestDialogNavigator : public QObject {
    Q_OBJECT
private slots:
    // Closing and confirming are separate facts here. With a cancelable alert all five ways out
    // close it, yet the primary button alone confirms.
    void alertResults_data()
    {
        QTest::addColumn<bool>("cancelable");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("primary") << true << "primary" << true << true << QVariant(QStringLiteral("true"));
        QTest::newRow("secondary") << true << "secondary" << true << false << QVariant();
        // A dismissal yields the bool true, while a confirmation yields the string "true".
        // isConfirmed has to tell the two apart, or a tap outside would count as a yes.
        QTest::newRow("tap outside") << true << "outside" << true << false << QVariant(true);
        QTest::newRow("close icon") << true << "closeIcon" << true << false << QVariant(true);
        QTest::newRow("back") << true << "back" << true << false << QVariant();
        // For the two rows that stay open, the last two columns are fillers: alertResults returns
        // before it compares them.
        QTest::newRow("not cancelable: tap outside") << false << "outside" << false << false << QVariant();
        QTest::newRow("not cancelable: back") << false << "back" << false << false << QVariant();
        // Not being cancelable blocks the tap outside and the back action, but not the button
        // itself.
        QTest::newRow("not cancelable: primary") << false << "primary" << true << true << QVariant(QStringLiteral("true"));
    }
    void alertResults()
    {
        QFETCH(bool, cancelable);
        QFETCH(QString, how);
        QFETCH(bool, closes);
        QFETCH(bool, confirmed);
        QFETCH(QVariant, value);
        BrandingTestEnv branding;
        DialogHost host(nullptr);
        auto result = started(host.showAlert(confirmation(cancelable)));
        // The alert has to be open as soon as started returns, without a turn of the event loop,
        // since leave acts on the top route straight away.
        QVERIFY(host.top());
        QCOMPARE(host.top()->isCancelable(), cancelable);
        leave(*host.top(), how);
        // The awaiting caller resumes from the event loop.
        if (closes) {
            QTRY_VERIFY(result->done);
        } else {
            // A check made at once would prove nothing, because a dialog that does close also
            // reports it later, from the event loop. The wait gives a wrong completion time to
            // show up.
            QTest::qWait(50);
            QVERIFY(!result->done);
        }
        if (!closes) {
            QCOMPARE(host.openCount(), 1);
            return;
        }
        QCOMPARE(isConfirmed(result->value), confirmed);
        QCOMPARE(result->value, value);
        QCOMPARE(host.openCount(), 0);
    }

    // The flag is checked directly after the tap, before the event loop turns, so the action has
    // to run inside primaryTap itself. The awaited result may come later.
    void primaryRunsItsActionBeforeTheAlertCloses()
    {
        BrandingTestEnv branding;
        DialogHost host(nullptr);
        bool ran = false;
        AlertRequest alert;
        alert.title = QStringLiteral("Ошибка");
        alert.onButton = [&ran] { ran = true; };
        auto result = started(host.showAlert(alert));
        qobject_cast<WidgetAlertModel *>(host.top()->model())->primaryTap();
        QVERIFY(ran);
        QTRY_VERIFY(result->done);
        QVERIFY(!result->value.isValid()); // no result given: none
    }

    void closedDialogGoesAfterItsFade()
    {
        BrandingTestEnv branding;
        DialogHost host(nullptr);
        auto result = started(host.showAlert(confirmation(true)));
        // The duration is set after the alert has opened and still takes effect, so it only has to
        // be in place before the closing starts. It must be long enough for the next check to
        // catch the route while it fades.
        host.closeDuration = std::chrono::milliseconds(200);
        host.clearBackStack();
        QCOMPARE(host.routes().size(), 1); // still drawn while it fades
        // The caller gets its result independently of the drawing: the two waits follow separate
        // events, the end of the task and the removal of the faded route.
        QTRY_VERIFY(result->done);
        QTRY_COMPARE(host.routes().size(), 0);
    }

    void alertLogLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("debug");
        QTest::addColumn<QString>("line");
        QTest::newRow("all given") << "Ошибка" << "Текст" << "x"
                                   << "WidgetAlert: Создано окно ошибки. title[Ошибка] message[Текст] debugMessage[x]";
        // An empty title or message is logged as the word null, but an empty debug message leaves
        // its brackets empty.
        QTest::newRow("empty title and message") << "" << "" << ""
                                                 << "WidgetAlert: Создано окно ошибки. title[null] message[null] debugMessage[]";
    }
    void alertLogLine()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, debug);
        QFETCH(QString, line);
        BrandingTestEnv branding;
        AlertRequest request;
        request.title = title;
        request.message = message;
        request.debugMessage = debug;
        // The constructor below writes the log line. Clearing just before it drops whatever
        // setting up the environment logged, so the count of one line concerns the alert alone.
        branding.env.clearLog();
        WidgetAlertModel alert(request);
        // One line: the time stamp, the level and exactly this text, nothing in front of it.
        const QStringList lines = branding.env.logLines();
        QCOMPARE(lines.size(), 1);
        // The pattern is anchored at the start and ends with the space after the level, so
        // capturedLength() is the exact length of the prefix and mid() leaves the bare text. The
        // fraction of a second may have any number of digits.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d+ \\[E\\] "));
        const QRegularExpressionMatch m = stamp.match(lines.first());
        QVERIFY2(m.hasMatch(), qPrintable(lines.first()));
        QCOMPARE(lines.first().mid(m.capturedLength()), line);
    }

    void alertTexts()
    {
        BrandingTestEnv branding;
        AlertRequest request;
        request.title = QStringLiteral("Нет связи");
        request.debugMessage = QStringLiteral("timeout");
        WidgetAlertModel alert(request);
        QCOMPARE(alert.title(), QStringLiteral("НЕТ СВЯЗИ")); // capitals unless "caps" is false
        QCOMPARE(alert.debugText(), QStringLiteral("DEBUG:\ntimeout"));
        QCOMPARE(alert.buttonText(), QStringLiteral("Понятно")); // the accept text when none is given
        QVERIFY(!alert.hasSecondaryButton());
        QVERIFY(!alert.hasMessage());
        // The design changes after the model was built, and the next call already returns the
        // title as given. title() therefore has to work out its capitals on each call and not keep
        // the text from construction.
        branding.setGeneralDesign(Json{{"caps", false}});
        QCOMPARE(alert.title(), QStringLiteral("Нет связи"));
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("result");
        // One value fills one placeholder and the second "%s" stays as it is. The blank at the end
        // is trimmed.
        QTest::newRow("first only") << "Ресторан %s и %s " << QStringList{"Уют"} << "Ресторан Уют и %s";
        QTest::newRow("two in order") << "Терминал №%s\u2028в ресторане %s" << QStringList{"T", "R"} << "Терминал №T\u2028в ресторане R";
        // A value with no placeholder to go to is dropped, and the text is trimmed all the same.
        QTest::newRow("none in the text") << "  Подключить?  " << QStringList{"Уют"} << "Подключить?";
        // The search has to go on behind the inserted value. The first "%s" is replaced by the
        // text "%s", then B fills the second placeholder. Searching again from the start would hit
        // the inserted text and give "B, %s".
        QTest::newRow("a value holding %s") << "%s, %s" << QStringList{"%s", "B"} << "%s, B";
    }
    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, result);
        QCOMPARE(fillPlaceholders(text, values), result);
    }

    // Whether the dialog can be accepted follows the typed text at once: a code switches it on and
    // an empty string switches it off again.
    void connectFieldClearsTheCodeError()
    {
        BrandingTestEnv branding;
        DialogConnectModel model;
        QVERIFY(!model.canAccept());
        model.setCode(QStringLiteral(" a1 "));
        QVERIFY(model.canAccept());
        QCOMPARE(model.code(), QStringLiteral(" a1 ")); // as typed, not trimmed
        QVERIFY(!model.isCodeError());
        QVERIFY(model.errorText().isEmpty());
        model.setCode(QString());
        QVERIFY(!model.canAccept());
    }

    // A begin() that returns true takes the guard until end() is called. The refused begin(false)
    // takes nothing, which is why the next begin() succeeds.
    void tapGuardRunsOneActionAtATime()
    {
        TapGuard guard;
        QVERIFY(!guard.begin(false)); // disabled
        QVERIFY(guard.begin());
        QVERIFY(!guard.begin()); // a second tap while the first action runs
        guard.end();
        QVERIFY(guard.begin());
    }

    // The fourth number of a barrier colour is its opacity out of 255: 102 is 40 percent and 204
    // is 80 percent. The modernError cell is an invalid QColor for basic and classic, where it is
    // not read.
    void designFactsOfTheModalFrame_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("barrier");
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("divider");
        // Muted texts and modern's error texts on the panel: the Part's slot, or the one taking its part where it vanishes.
        QTest::addColumn<QColor>("muted");
        QTest::addColumn<QColor>("modernError");
        // Basic's "basic_2" is nearly the white panel: the hint takes "dark_1".
        QTest::newRow("basic light") << "basic" << "light" << QColor(0, 0, 0, 102) << QColor(0xFEFEFE) << 4.0 << 1.0 << QColor(0x606060) << QColor();
        // The cast selects the QRgb constructor. A bare zero literal could also convert to a null
        // pointer, which would make the call ambiguous.
        QTest::newRow("basic dark") << "basic" << "dark" << QColor(255, 255, 255, 102) << QColor(QRgb(0x000000)) << 4.0 << 1.0 << QColor(0x646464) << QColor();
        QTest::newRow("classic light") << "classic" << "light" << QColor(0xD8, 0xD8, 0xD8, 204) << QColor(0xF8F8F8) << 0.0 << 1.5 << QColor(0x808080) << QColor();
        QTest::newRow("classic dark") << "classic" << "dark" << QColor(0x30, 0x30, 0x30, 204) << QColor(0x080808) << 0.0 << 1.5 << QColor(0x808080) << QColor();
        // Modern's panel is dark in both themes: the deep-red "dark_1" gives way to "basic_2", the light
        // theme's deep-red "error" to "general".
        QTest::newRow("modern light") << "modern" << "light" << QColor(0, 0, 0, 102) << QColor(0x202020) << 0.0 << 2.0 << QColor(0xD0D0D0) << QColor(0xFF6060);
        QTest::newRow("modern dark") << "modern" << "dark" << QColor(255, 255, 255, 102) << QColor(0x202020) << 0.0 << 2.0 << QColor(0xD0D0D0) << QColor(0xFF4343);
    }
    void designFactsOfTheModalFrame()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QColor, barrier);
        QFETCH(QColor, panel);
        QFETCH(double, radius);
        QFETCH(double, divider);
        BrandingTestEnv branding;
        DesignModel design(service<ServiceVarnelDesign>());
        design.setPreset(preset);
        design.setColorTheme(theme);
        QCOMPARE(design.dialogBarrierColor(), barrier);
        QCOMPARE(design.dialogPanelColor(), panel);
        // What is typed on modern's panel stands out from it under both themes, in the titles' colour.
        if (preset == QLatin1String("modern")) {
            QVERIFY(design.modernDialogInk() != panel);
            QCOMPARE(design.modernDialogInk(),
                     design.modern().value(theme == QLatin1String("dark") ? "basic_3" : "basic_1").value<QColor>());
        }
        QTEST(design.dialogMutedColor(), "muted");
        // This also guards the table: an expected colour that cannot be read on the panel fails
        // here even if the model returns exactly that colour. The panel from the row can be used
        // because it was compared with the model's above.
        QVERIFY(ViewLook::contrastRatio(design.dialogMutedColor(), panel) >= ViewLook::minimumContrast);
        if (preset == QLatin1String("modern")) {
            QTEST(design.modernDialogError(), "modernError");
            QVERIFY(ViewLook::contrastRatio(design.modernDialogError(), panel) >= ViewLook::minimumContrast);
        }
        QCOMPARE(design.buttonRadius(), radius);
        QCOMPARE(design.dividerSize(), divider);
        // A configured radius rounds both buttons under every preset.
        branding.setGeneralDesign(Json{{"button_border_radius", "12"}});
        design.setPreset(preset);
        QCOMPARE(design.buttonRadius(), 12.0);
    }

    // No file and a GIF both lead to "default", while a PNG or SVG without its asset leads to
    // "empty". The upper-case PNG gets the same answer as the lower-case svg. No row expects a
    // path.
    void preloaderChoice_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("assetExists");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << "" << false << "default" << "";
        QTest::newRow("gif") << "img/loader.GIF" << true << "default" << "";
        QTest::newRow("png missing") << "img/loader.PNG" << false << "empty" << "";
        QTest::newRow("svg missing") << "x/loader.svg" << false << "empty" << "";
    }
    void preloaderChoice()
    {
        // An empty name in the row stands for no configured file and is passed on as nullopt, not
        // as an empty string.
        QFETCH(QString, file);
        QFETCH(bool, assetExists);
        QFETCH(QString, kind);
        QFETCH(QString, path);
        BrandingTestEnv branding; // no assets service: no asset exists
        Q_UNUSED(assetExists)
        const auto [k, p] = DesignModel::preloaderFor(file.isEmpty() ? std::nullopt : std::optional(file));
        QCOMPARE(k, kind);
        QCOMPARE(p, path);
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// here, after the class.
QTEST_MAIN(TestDialogNavigator)
#include "test_dialog_navigator.moc"
