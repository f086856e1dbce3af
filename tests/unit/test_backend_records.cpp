/*
 * Checks the records exchanged with the backend: how an error body becomes a key and a display
 * text, how token and task answers are decoded and written back, and when a request gets its
 * bearer header. Sample answers come from FakeBackend and are altered in one place per case, so a
 * failure points at that change. Tests that go through the shared ServiceAuth first build a
 * TestEnv, register the service in its registry and only then fetch it with
 * service<ServiceAuth>(). The token data set there is what the later log, storage and header
 * checks depend on.
 */
#include <QtTest>

#include "app/api/configure_request.h"
#include "app/api/request_exception_mapper.h"
#include "app/models/auth/auth_data.h"
#include "app/models/task/task_data.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "support/tools/tools_storage.h"

namespace {
// Keeps the status at 400 for all rows, so a difference in the mapped exception can come only from
// the body.
HttpResponse withBody(Json body)
{
    HttpResponse r;
    r.statusCode = 400;
    r.data = std::move(body);
    return r;
}
} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestBackendRecords : public QObject {
    Q_OBJECT
private slots:
    void errorKeyAndDisplayText_data()
    {
        QTest::addColumn<QString>("body"); // JSON of the decoded body; "<none>" for no body
        QTest::addColumn<QString>("key");  // "<none>" for none
        QTest::addColumn<QString>("display");
        const QString fallback = QStringLiteral("Что-то пошло не так");
        QTest::newRow("no body") << "<none>" << "<none>" << fallback;
        // With no error_code in the object, the whole body printed as an unquoted map serves as
        // the key, and error takes precedence over detail for the display text.
        QTest::newRow("error text") << R"({"error":"Код истёк","detail":"x"})" << "{error: Код истёк, detail: x}" << "Код истёк";
        // An error made only of spaces is passed over for the display text, yet the key still
        // prints it with both spaces.
        QTest::newRow("blank error, detail") << R"({"error":"  ","detail":"Неверный код"})" << "{error:   , detail: Неверный код}" << "Неверный код";
        QTest::newRow("error not a string") << R"({"error":{"a":1},"detail":"Подробно"})" << "{error: {a: 1}, detail: Подробно}" << "Подробно";
        QTest::newRow("neither key") << R"({"message":"m"})" << "{message: m}" << fallback;
        QTest::newRow("display text not trimmed") << R"({"detail":" с пробелом "})" << "{detail:  с пробелом }" << " с пробелом ";
        QTest::newRow("string error_code wins") << R"({"error_code":"CODE_EXPIRED","error":"e"})" << "CODE_EXPIRED" << "e";
        // A null error_code gives no key at all, unlike a missing one, where the printed body
        // takes its place.
        QTest::newRow("null error_code") << R"({"error_code":null,"detail":"d"})" << "<none>" << "d";
        QTest::newRow("plain text body") << R"("Bad Gateway")" << "Bad Gateway" << fallback;
        // The body is a JSON string whose content is itself a JSON object, and it is decoded a
        // second time, so E1 is found. "Bad Gateway" in the row above is not JSON and becomes the
        // key as it stands.
        QTest::newRow("JSON text body") << "\"{\\\"error_code\\\":\\\"E1\\\",\\\"detail\\\":\\\"из текста\\\"}\"" << "E1" << "из текста";
        QTest::newRow("list body") << R"([1,"a"])" << "[1, a]" << fallback;
    }
    void errorKeyAndDisplayText()
    {
        QFETCH(QString, body);
        QFETCH(QString, key);
        QFETCH(QString, display);
        // The marker turns into a JSON null, which is how a response without a body reaches the
        // mapper.
        const Json data = body == QLatin1String("<none>") ? Json(nullptr) : Json::parse(body.toStdString());
        const RequestException e = RequestExceptionMapper().instanceException(withBody(data));
        QCOMPARE(e.key().value_or(QStringLiteral("<none>")), key);
        QCOMPARE(e.displayText(), display);
        QCOMPARE(e.toString(), QStringLiteral("RequestException displayText[%1] key[%2]").arg(display, key == "<none>" ? "null" : key));
    }

    void numericErrorCodeFails()
    {
        // A number is neither converted to text nor ignored: the mapper itself throws, so callers
        // can get a JsonDecodeError instead of a RequestException.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, RequestExceptionMapper().instanceException(withBody(Json{{"error_code", 5}})));
    }

    void authDataDecoding()
    {
        Json answer = FakeBackend().tokenAnswerFor(QStringLiteral("t"));
        // A real number is accepted and its fraction cut off: 299.9 becomes 299, where rounding
        // would give 300.
        answer["expires_in"] = 299.9;
        const AuthData a = AuthData::fromJson(answer);
        QCOMPARE(a.expiresIn, 299LL);
        // Comparing the dumped text also fixes the order of the members, so reordering them in
        // toJson breaks this check even though the JSON means the same.
        QCOMPARE(QString::fromStdString(a.toJson().dump()),
                 QStringLiteral(R"({"access_token":"t","expires_in":299,"refresh_expires_in":1800,"refresh_token":"refresh-t",)"
                                R"("token_type":"Bearer","not-before-policy":0,"session_state":"state-1","scope":"profile email"})"));
        // The scope is required, so an answer without it is rejected rather than filled with a
        // default.
        answer.erase("scope");
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, AuthData::fromJson(answer));
    }

    void taskResponseDecoding_data()
    {
        QTest::addColumn<QString>("change"); // a JSON object merged into the sample answer
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hasPayload");
        QTest::addColumn<bool>("hasResult");
        QTest::newRow("sample") << "{}" << true << false << true;
        QTest::newRow("payload object") << R"({"payload":{"a":1}})" << true << true << true;
        // The last two columns are not checked in rows where ok is false, because fromJson throws
        // before there is a record to look at.
        QTest::newRow("payload not an object") << R"({"payload":[1]})" << false << false << false;
        QTest::newRow("status as real") << R"({"status":3.0})" << true << false << true;
        // In a merge patch a null removes the member, so this row tests an absent status, not a
        // null one.
        QTest::newRow("status missing") << R"({"status":null})" << false << false << false;
        QTest::newRow("result null is present") << R"({"result":null})" << true << false << true;
    }
    void taskResponseDecoding()
    {
        QFETCH(QString, change);
        QFETCH(bool, ok);
        QFETCH(bool, hasPayload);
        QFETCH(bool, hasResult);
        Json answer = FakeBackend::sampleTaskAnswer(3, Json{{"terminalId", "x"}});
        // An empty patch leaves the sample as it is. Objects are merged member by member, while a
        // list such as [1] replaces the old value whole.
        answer.merge_patch(Json::parse(change.toStdString()));
        if (change.contains("\"result\":null"))
            answer["result"] = nullptr; // merge_patch removes null members
        try {
            const TaskResponse r = TaskResponse::fromJson(answer);
            QVERIFY(ok);
            QCOMPARE(r.payload.has_value(), hasPayload);
            QCOMPARE(r.result.has_value(), hasResult);
            // The round trip must keep absence as absence: a payload or result that was not
            // received must not turn up as a null member when written back.
            const Json back = r.toJson();
            QCOMPARE(back.contains("payload"), hasPayload);
            QCOMPARE(back.contains("result"), hasResult);
        } catch (const JsonDecodeError &) {
            // Reached when decoding throws, which is right only for the rows marked as failing.
            // The QVERIFY(ok) above covers the opposite case, a bad answer that decodes.
            QVERIFY(!ok);
        }
        // With a discarded value passed as the result, the decoded record has none, in contrast to
        // the explicit null row, which counts as present.
        Json noResult = FakeBackend::sampleTaskAnswer(5, Json(Json::value_t::discarded));
        QVERIFY(!TaskResponse::fromJson(noResult).result.has_value());
    }

    void taskDataBody()
    {
        // The device name is left unset to show that it is sent as an empty string and not
        // dropped. The method and the expiration of 60 are defaults of the record.
        TaskData t;
        t.payload.terminalId = QStringLiteral("display-1");
        t.payload.componentKey = QStringLiteral("dalvi-app");
        QCOMPARE(QString::fromStdString(t.toJson().dump()),
                 QStringLiteral(R"({"method":"dalvi_subscribe","relative_expiration":60,"payload":{"terminal_id":"display-1",)"
                                R"("device_name":"","component_key":"dalvi-app"}})"));
    }

    void containsToken_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("contains");
        QTest::newRow("both") << "a" << "r" << true;
        QTest::newRow("only refresh") << "" << "r" << true;
        QTest::newRow("only access") << "a" << "" << true;
        QTest::newRow("both empty") << "" << "" << false;
    }
    void containsToken()
    {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(bool, contains);
        TestEnv env;
        env.reg().registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
        auto &auth = service<ServiceAuth>();
        // Before any data is set the service must report no token, so the result checked below
        // comes from setAuthData alone.
        QVERIFY(!auth.isContainsToken());
        // Starts from a complete valid answer and overwrites only the two tokens. One non-empty
        // token of either kind is enough for true.
        AuthData a = AuthData::fromJson(FakeBackend().tokenAnswerFor(QStringLiteral("x")));
        a.accessToken = access;
        a.refreshToken = refresh;
        auth.setAuthData(a);
        QCOMPARE(auth.isContainsToken(), contains);
    }

    void tokenStoredAndLoggedWithoutSecrets()
    {
        TestEnv env;
        env.reg().registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
        service<ServiceAuth>().setAuthData(AuthData::fromJson(FakeBackend().tokenAnswerFor(QStringLiteral("secret-access-token"))));
        // The logged record has the fields of the answer except access_token and refresh_token, so
        // a new secret field must be kept out of this text as well.
        QVERIFY(env.logContains(QStringLiteral("Вызван {expires_in: 300, refresh_expires_in: 1800, token_type: Bearer, not-before-policy: 0, "
                                               "session_state: state-1, scope: profile email}")));
        QVERIFY(!env.logContains(QStringLiteral("secret-access-token")));
        // A second instance, built outside the registry, shares no memory with the first. It can
        // know the token only by reading it from storage in init().
        ServiceAuth fresh;
        fresh.init();
        QCOMPARE(fresh.authData()->accessToken, QStringLiteral("secret-access-token"));
        service<ServiceAuth>().clear();
        // Clearing has two effects to keep together: the log shows null for the record, and the
        // storage key is removed rather than left with an empty value.
        QVERIFY(env.logContains(QStringLiteral("Вызван null")));
        QVERIFY(!service<ToolsStorage>().getStringNullable(ServiceAuth::keyStorageAuthData));
    }

    void bearerHeader_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<QVariant>("notAuth"); // invalid: flag absent
        QTest::addColumn<QString>("header");
        QTest::newRow("token") << true << QVariant() << "Bearer tok-1";
        QTest::newRow("no token") << false << QVariant() << "<none>";
        QTest::newRow("not_auth true") << true << QVariant(true) << "<none>";
        // The presence of the flag decides, not its value: false and null suppress the header just
        // as true does.
        QTest::newRow("not_auth false") << true << QVariant(false) << "<none>";
        QTest::newRow("not_auth null") << true << QVariant::fromValue(nullptr) << "<none>";
    }
    void bearerHeader()
    {
        QFETCH(bool, token);
        QFETCH(QVariant, notAuth);
        QFETCH(QString, header);
        TestEnv env;
        env.reg().registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
        if (token)
            service<ServiceAuth>().setAuthData(AuthData::fromJson(FakeBackend().tokenAnswerFor(QStringLiteral("tok-1"))));
        RequestOptions o;
        // A default QVariant is invalid and leaves the option out, while one holding nullptr is
        // still inserted. That keeps "absent" and "present but null" apart.
        if (notAuth.isValid() || notAuth.typeId() == QMetaType::Nullptr)
            o.extra.insert(QStringLiteral("not_auth"), notAuth);
        // Changes the options in place, so the header is looked up in the same object afterwards.
        configureRequest(o);
        QCOMPARE(headerValue(o.headers, QStringLiteral("authorization")).value_or(QStringLiteral("<none>")), header);
    }
};

QTEST_GUILESS_MAIN(TestBackendRecords)
#include "test_backend_records.moc"
