// /auth/v1 of veloria-server over HTTP: sign-up, the three grants, user, logout, e-mail links, Google
// sign-in, and the bad inputs (malformed bodies, forged, expired and foreign tokens).

#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace veloria::test;

namespace {

// Drives the server's /auth/v1 endpoints end to end as a Qt Test suite, sending real HTTP requests
// through the helpers in test_support.h and checking status codes, JSON bodies, token claims, sent
// mail and, through psql, database rows. The file-local helpers wrap JSON encoding, POSTs with
// JSON headers, the password and refresh_token grants, error_code extraction and URL parsing for
// mailed links and redirects. Each private slot is one test; a slot ending in _data builds rows
// with QTest::newRow, and the slot of the same name without the suffix reads them with QFETCH.
// Each test creates fresh accounts with randomEmail, so counters and rows kept per address do not
// carry over between tests.
QByteArray json(const QJsonObject &o)
{
    // Compact output has no indentation, so the bytes match what a client would send; it also
    // serialises token headers and claims before base64Url.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The default empty token is what the anonymous sign-in, refresh and recovery calls pass to
// jsonHeaders.
HttpResult post(const QString &path, const QJsonObject &body, const QByteArray &token = {})
{
    return request("POST", path, jsonHeaders(token), json(body));
}

// The grant type goes in the query string and the credentials in the body; callers may pass the
// address in any case, since the tests expect the server to match it case-insensitively.
HttpResult signIn(const QString &email, const QString &password)
{
    return post("/auth/v1/token?grant_type=password", {{"email", email}, {"password", password}});
}

// The token is converted with fromLatin1 and sent unchecked, so empty and unknown tokens can reach
// the server's refusal paths.
HttpResult refresh(const QByteArray &refreshToken)
{
    return post("/auth/v1/token?grant_type=refresh_token",
                {{"refresh_token", QString::fromLatin1(refreshToken)}});
}

// A missing key gives an undefined QJsonValue whose toString is empty, so a QCOMPARE against an
// expected code fails and shows both values.
QString errorCode(const HttpResult &r)
{
    return r.object().value("error_code").toString();
}

QString queryOf(const QString &url, const QString &key, bool fragment = false)
{
    const QUrl u(url);
    // FullyDecoded returns percent escapes already decoded, so tokens can be reused as they are.
    return QUrlQuery(fragment ? u.fragment() : u.query()).queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray pathOf(const QString &url)
{
    const QUrl u(url);
    return (u.path() + "?" + u.query(QUrl::FullyEncoded)).toUtf8();
}

} // namespace

// Q_OBJECT and the moc include at the end of the file let QTest find the private slots and run
// them as test functions.
class AuthTest : public QObject
{
    Q_OBJECT
private slots:
    // Signs up with an upper-case address and checks both the session that comes back and the
    // stored account.
    void signUpGivesSessionWithClaims()
    {
        const QString email = randomEmail();
        const TestUser user =
            signUpUser(email.toUpper(), "pass word 1", {{"name", "Ruth"}, {"journey_pending", true}});
        // The sign-up response echoes the address as it was sent, while the token claim checked
        // below holds the normalised form.
        QCOMPARE(user.email, email.toUpper());
        const QJsonObject claims = tokenClaims(user.accessToken);
        QCOMPARE(claims.value("sub").toString(), user.id);
        QCOMPARE(claims.value("role").toString(), "authenticated");
        QCOMPARE(claims.value("aud").toString(), "authenticated");
        QCOMPARE(claims.value("email").toString(), email); // stored lower-case
        // exp has to lie more than 3000 seconds past now, so an access token lasts at least about
        // fifty minutes.
        QVERIFY(claims.value("exp").toInteger() > QDateTime::currentSecsSinceEpoch() + 3000);
        QCOMPARE(claims.value("user_metadata").toObject().value("name").toString(), "Ruth");
        QCOMPARE(claims.value("app_metadata").toObject().value("provider").toString(), "email");

        // Metadata given at sign-up comes back from /user too, including the boolean key that is
        // absent from the claims checked above.
        const HttpResult me = request("GET", "/auth/v1/user", apiHeaders(user.accessToken));
        QCOMPARE(me.status, 200);
        QCOMPARE(me.object().value("id").toString(), user.id);
        QCOMPARE(me.object().value("user_metadata").toObject().value("journey_pending").toBool(), true);

        // Secrets are kept only as hashes.
        QVERIFY(psql("select encrypted_password from auth.users where id = '" + user.id + "'")
                    .startsWith("$argon2id$"));
        // The refresh token the client got matches no stored row, so the table holds a derived
        // value instead of the token itself.
        QCOMPARE(psql("select count(*) from auth.refresh_tokens where token = '" + user.refreshToken + "'"),
                 QByteArray("0"));
    }

    // Each row is a raw body with the status and error_code it must produce; building the rows
    // signs up the taken address, so the duplicate row hits a real account.
    void signUpRefusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QString taken = randomEmail();
        signUpUser(taken);
        auto body = [](const QString &email, const QJsonValue &password) {
            return json({{"email", email}, {"password", password}});
        };
        // An upper-case copy of a registered address still conflicts, so uniqueness is checked on
        // the normalised address.
        QTest::newRow("taken e-mail, other case")
            << body(taken.toUpper(), "another 1") << 422 << "user_already_exists";
        QTest::newRow("not an e-mail") << body("no-at-sign", "secret 1") << 400 << "validation_failed";
        QTest::newRow("no e-mail") << body("", "secret 1") << 400 << "validation_failed";
        // A five-character password is refused as weak, so the minimum length is above five.
        QTest::newRow("short password") << body(randomEmail(), "five5") << 422 << "weak_password";
        // A default-constructed QJsonValue is null, so the password field is sent as JSON null and
        // refused as invalid input rather than as a weak password.
        QTest::newRow("no password") << body(randomEmail(), QJsonValue()) << 422 << "validation_failed";
        QTest::newRow("malformed JSON") << QByteArray("{\"email\": ") << 400 << "bad_json";
        // Valid JSON that is not an object is answered like a syntax error, with bad_json.
        QTest::newRow("array body") << QByteArray("[1,2]") << 400 << "bad_json";
        // The optional data field must be an object when present; a string is refused.
        QTest::newRow("metadata not an object")
            << json({{"email", randomEmail()}, {"password", "secret 1"}, {"data", "x"}}) << 400
            << "validation_failed";
    }
    void signUpRefusesBadInput()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const HttpResult r = request("POST", "/auth/v1/signup", jsonHeaders(), body);
        QCOMPARE(r.status, status);
        QCOMPARE(errorCode(r), code);
        // Every refusal carries a readable msg beside the machine code.
        QVERIFY(!r.object().value("msg").toString().isEmpty());
    }

    void passwordSignIn()
    {
        const QString email = randomEmail();
        const TestUser user = signUpUser(email, "right password");
        // The upper-case address signs in to the account created with the original one.
        const HttpResult ok = signIn(email.toUpper(), "right password");
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.object().value("user").toObject().value("id").toString(), user.id);
        QCOMPARE(ok.object().value("token_type").toString(), "bearer");
        // Each sign-in starts its own session, so its refresh token differs from the one sign-up
        // returned.
        QVERIFY(ok.object().value("refresh_token").toString() != QString::fromLatin1(user.refreshToken));

        // A wrong password and an unknown account look the same.
        const HttpResult wrong = signIn(email, "wrong password");
        const HttpResult unknown = signIn(randomEmail(), "right password");
        // The whole body is compared for both cases, so any extra or differing field would show
        // whether the account exists.
        for (const HttpResult &r : {wrong, unknown}) {
            QCOMPARE(r.status, 400);
            QCOMPARE(r.object(), QJsonObject({{"code", 400},
                                              {"error_code", "invalid_credentials"},
                                              {"msg", "Invalid login credentials"},
                                              {"error", "invalid_grant"},
                                              {"error_description", "Invalid login credentials"}}));
        }
        // Clients of the 2024-01-01 API read {"code", "message"}.
        Headers versioned = jsonHeaders();
        // With this API version header the error body has two fields, the code moving to a string
        // in "code" and the text to "message", and the response echoes the header back.
        versioned.emplace_back("X-Supabase-Api-Version", "2024-01-01");
        const HttpResult modern = request("POST", "/auth/v1/token?grant_type=password", versioned,
                                          json({{"email", email}, {"password", "nope nope"}}));
        QCOMPARE(modern.status, 400);
        QCOMPARE(modern.object(),
                 QJsonObject({{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}}));
        QCOMPARE(modern.header("x-supabase-api-version"), QByteArray("2024-01-01"));

        // An empty body is answered with the grant-type error, so an unknown grant is refused
        // whatever the body holds.
        const HttpResult badGrant = post("/auth/v1/token?grant_type=magic", {});
        QCOMPARE(badGrant.status, 400);
        QCOMPARE(errorCode(badGrant), "unsupported_grant_type");
    }

    // Refreshing issues a new refresh token in the same session; a spent token is accepted again
    // until one of its successors has been used.
    void refreshRotatesTokens()
    {
        const TestUser user = signUpUser(randomEmail());
        const HttpResult first = refresh(user.refreshToken);
        QCOMPARE(first.status, 200);
        const QByteArray next = first.object().value("refresh_token").toString().toLatin1();
        QVERIFY(next != user.refreshToken);
        // The session_id claim stays the same across rotation, so a refresh continues the session
        // instead of opening a new one.
        QCOMPARE(tokenClaims(first.object().value("access_token").toString().toLatin1()).value("session_id"),
                 tokenClaims(user.accessToken).value("session_id"));

        // Shown again at once (two refreshes racing), the spent token still works ...
        const HttpResult raced = refresh(user.refreshToken);
        QCOMPARE(raced.status, 200);
        // ... and later too while the token it gave is unused: that answer was lost (sleep, a dropped
        // connection), and the client gets the session back instead of being signed out.
        psql("update auth.refresh_tokens set updated_at = now() - interval '1 minute' where user_id = '" +
             user.id + "'");
        // Ageing every token row of the user by a minute takes this call out of the immediate-race
        // case; it still succeeds because no token issued from the original has been presented
        // yet.
        const HttpResult lost = refresh(user.refreshToken);
        QCOMPARE(lost.status, 200);
        const QByteArray current = lost.object().value("refresh_token").toString().toLatin1();
        QCOMPARE(tokenClaims(lost.object().value("access_token").toString().toLatin1()).value("session_id"),
                 tokenClaims(user.accessToken).value("session_id"));
        // Presenting the newest token marks a successor of the original as used, which sets up the
        // refusal below.
        QCOMPARE(refresh(current).status, 200);

        // Once the child was used as well, reuse of the old token means a leak: refused, and the whole
        // session ends.
        psql("update auth.refresh_tokens set updated_at = now() - interval '1 minute' where user_id = '" +
             user.id + "'");
        // After ageing the rows again, the original token is refused because a successor was used,
        // and the sign-up access token then gets 403 on /user because its session has ended.
        const HttpResult reused = refresh(user.refreshToken);
        QCOMPARE(reused.status, 400);
        QCOMPARE(errorCode(reused), "refresh_token_already_used");
        QCOMPARE(request("GET", "/auth/v1/user", apiHeaders(user.accessToken)).status, 403);

        // An arbitrary string is not found, and an empty token is refused with 400 without its
        // code being checked.
        QCOMPARE(errorCode(refresh("not-a-token")), "refresh_token_not_found");
        QCOMPARE(refresh("").status, 400);
    }

    // PUT /user merges data into the stored metadata: new keys are added, existing keys are
    // overwritten, and a key sent as null is removed.
    void updateUserMergesMetadata()
    {
        const QString email = randomEmail();
        const TestUser user = signUpUser(email, "first password", {{"name", "Lydia"}, {"username", "Lydia"}});
        HttpResult r = request(
            "PUT", "/auth/v1/user", jsonHeaders(user.accessToken),
            json({{"data", QJsonObject{{"favourite_verse", "Psalm 23:1"}, {"journey_pending", false}}}}));
        QCOMPARE(r.status, 200);
        r = request("PUT", "/auth/v1/user", jsonHeaders(user.accessToken),
                    json({{"data", QJsonObject{{"username", QJsonValue()}, {"community_posts", true}}}}));
        QCOMPARE(r.status, 200);
        // Traced: sign-up stored name and username; the first PUT added favourite_verse and
        // journey_pending; the second removed username and added community_posts, which leaves
        // these four keys.
        const QJsonObject expected{{"name", "Lydia"},
                                   {"favourite_verse", "Psalm 23:1"},
                                   {"journey_pending", false},
                                   {"community_posts", true}};
        QCOMPARE(r.object().value("user_metadata").toObject(), expected);
        QCOMPARE(request("GET", "/auth/v1/user", apiHeaders(user.accessToken))
                     .object()
                     .value("user_metadata")
                     .toObject(),
                 expected);
        // A refreshed access token carries the new metadata.
        const QByteArray access =
            refresh(user.refreshToken).object().value("access_token").toString().toLatin1();
        // Claims are rebuilt from the stored user at refresh time, so the new access token carries
        // the merged metadata.
        QCOMPARE(tokenClaims(access).value("user_metadata").toObject(), expected);

        // A password change through PUT takes effect at once: the old password fails and the new
        // one signs in.
        QCOMPARE(request("PUT", "/auth/v1/user", jsonHeaders(user.accessToken),
                         json({{"password", "new password"}}))
                     .status,
                 200);
        QCOMPARE(signIn(email, "first password").status, 400);
        QCOMPARE(signIn(email, "new password").status, 200);

        const HttpResult weak =
            request("PUT", "/auth/v1/user", jsonHeaders(user.accessToken), json({{"password", "abc"}}));
        QCOMPARE(weak.status, 422);
        QCOMPARE(errorCode(weak), "weak_password");
        // A malformed body and a non-object data field are both refused with 400.
        QCOMPARE(request("PUT", "/auth/v1/user", jsonHeaders(user.accessToken), "{oops").status, 400);
        QCOMPARE(request("PUT", "/auth/v1/user", jsonHeaders(user.accessToken), json({{"data", 5}})).status,
                 400);
    }

    // Every row starts from the claims of a real session and the stack's signing secret, so each
    // one differs from a valid token in a single respect.
    void badTokensAreRefused_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QByteArray secret = stackSecret();
        const TestUser user = signUpUser(randomEmail());
        QJsonObject claims = tokenClaims(user.accessToken);
        const QJsonObject hs256{{"alg", "HS256"}, {"typ", "JWT"}};
        // Copies the claims and overrides one key, leaving the shared claims object unchanged for
        // later rows.
        auto with = [&](const char *key, const QJsonValue &value) {
            QJsonObject c = claims;
            c.insert(key, value);
            return c;
        };
        // A missing or non-Bearer Authorization header gives 401 no_authorization; any Bearer
        // value that fails verification gives 403 bad_jwt.
        QTest::newRow("no header") << QByteArray() << 401 << "no_authorization";
        QTest::newRow("not bearer") << QByteArray("Basic abc") << 401 << "no_authorization";
        QTest::newRow("garbage") << QByteArray("Bearer not.a.token") << 403 << "bad_jwt";
        // An unsigned token: the header names no algorithm and the third segment is empty.
        QTest::newRow("alg none") << "Bearer " + base64Url(json({{"alg", "none"}, {"typ", "JWT"}})) + '.' +
                                         base64Url(json(claims)) + '.'
                                  << 403 << "bad_jwt";
        // Refused although the secret is right, so the server does not take whichever algorithm
        // the header names.
        QTest::newRow("HS512 with the right secret")
            << "Bearer " + makeToken({{"alg", "HS512"}, {"typ", "JWT"}}, claims, secret) << 403 << "bad_jwt";
        QTest::newRow("forged secret")
            << "Bearer " + makeToken(hs256, claims, "guessed secret") << 403 << "bad_jwt";
        // Keeps the real token's header and signature but swaps in a random sub, so the signature
        // no longer matches the claims.
        QTest::newRow("tampered claims")
            << "Bearer " + user.accessToken.split('.')[0] + '.' +
                   base64Url(json(with("sub", QUuid::createUuid().toString(QUuid::WithoutBraces)))) + '.' +
                   user.accessToken.split('.')[2]
            << 403 << "bad_jwt";
        // Signed correctly but expired ten seconds ago.
        QTest::newRow("expired") << "Bearer " +
                                        makeToken(hs256, with("exp", QDateTime::currentSecsSinceEpoch() - 10),
                                                  secret)
                                 << 403 << "bad_jwt";
        // A correctly signed token with no exp is refused, so an expiry is required.
        QTest::newRow("no expiry") << "Bearer " + makeToken(
                                                      hs256,
                                                      [&] {
                                                          auto c = claims;
                                                          c.remove("exp");
                                                          return c;
                                                      }(),
                                                      secret)
                                   << 403 << "bad_jwt";
        QTest::newRow("wrong audience")
            << "Bearer " + makeToken(hs256, with("aud", "elsewhere"), secret) << 403 << "bad_jwt";
        // A correctly signed token whose role lies outside the accepted set is refused.
        QTest::newRow("unknown role")
            << "Bearer " + makeToken(hs256, with("role", "postgres"), secret) << 403 << "bad_jwt";
        // The anon key is itself a token, yet it is refused as a user session on /user.
        QTest::newRow("anon key") << "Bearer " + readStack().anonKey << 403 << "bad_jwt";
    }
    void badTokensAreRefused()
    {
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        QFETCH(QString, code);
        // The apikey header is always sent, so only Authorization varies; an empty row means that
        // header is left out.
        Headers headers{{"apikey", readStack().anonKey}};
        if (!authorization.isEmpty())
            headers.emplace_back("Authorization", authorization);
        const HttpResult r = request("GET", "/auth/v1/user", headers);
        QCOMPARE(r.status, status);
        QCOMPARE(errorCode(r), code);
    }

    // Without a valid API key the endpoints answer 401 before looking at the body; this error puts
    // its text in "message", not "msg".
    void apiKeyIsRequired()
    {
        // Carries the anon key's claims but is signed with another secret, so the key's signature
        // is checked, not only its claims.
        const QByteArray forged =
            makeToken({{"alg", "HS256"}, {"typ", "JWT"}}, tokenClaims(readStack().anonKey), "guessed secret");
        for (const Headers &headers :
             {Headers{}, Headers{{"apikey", forged}}, Headers{{"apikey", "nonsense"}}}) {
            const HttpResult r = request("POST", "/auth/v1/signup", headers,
                                         json({{"email", randomEmail()}, {"password", "secret 1"}}));
            QCOMPARE(r.status, 401);
            QVERIFY(r.object().value("message").toString().contains("API key"));
        }
        // The key may also come as a query parameter; the service key works as well.
        QCOMPARE(request("GET", "/auth/v1/settings?apikey=" + readStack().anonKey).status, 200);
        QCOMPARE(request("GET", "/auth/v1/settings", {{"apikey", readStack().serviceKey}}).status, 200);
    }

    // Opens three sessions for one account, one from sign-up and two from sign-ins, and ends them
    // with the two logout scopes.
    void logoutEndsSessions()
    {
        const QString email = randomEmail();
        const TestUser user = signUpUser(email, "secret words");
        const QJsonObject second = signIn(email, "secret words").object();
        const QJsonObject third = signIn(email, "secret words").object();

        // local: only this session.
        HttpResult r = request("POST", "/auth/v1/logout?scope=local", apiHeaders(user.accessToken));
        // scope=local ends only the calling session: its refresh token is gone, its access token
        // now gets session_not_found, and the second session still works.
        QCOMPARE(r.status, 204);
        QCOMPARE(errorCode(refresh(user.refreshToken)), "refresh_token_not_found");
        QCOMPARE(errorCode(request("GET", "/auth/v1/user", apiHeaders(user.accessToken))),
                 "session_not_found");
        QCOMPARE(
            request("GET", "/auth/v1/user", apiHeaders(second.value("access_token").toString().toLatin1()))
                .status,
            200);

        // global (the default): every session of the user.
        r = request("POST", "/auth/v1/logout",
                    apiHeaders(second.value("access_token").toString().toLatin1()));
        // Without a scope, logout ends every session of the user, so the third session's refresh
        // token is refused.
        QCOMPARE(r.status, 204);
        QCOMPARE(refresh(third.value("refresh_token").toString().toLatin1()).status, 400);
        // An unknown scope value gets 400 even when sent with a token whose session has already
        // ended.
        QCOMPARE(request("POST", "/auth/v1/logout?scope=everywhere", apiHeaders(user.accessToken)).status,
                 400);
        QCOMPARE(request("POST", "/auth/v1/logout", apiHeaders()).status, 403);
    }

    // A recovery mail holds a verify link; opening it redirects with 303 to redirect_to, with a
    // session in the fragment.
    void recoveryMailSignsIn()
    {
        const QString email = randomEmail();
        signUpUser(email, "forgotten one");
        const QString dataDir = readStack().dataDir;
        // redirect_to is percent-encoded so its "://" stays inside the query value.
        const HttpResult r =
            post("/auth/v1/recover?redirect_to=" + QUrl::toPercentEncoding("veloria://login-callback"),
                 {{"email", email}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object(), QJsonObject());
        const QString link = outboxLink(dataDir, email);
        QVERIFY2(link.contains("/auth/v1/verify?") && link.contains("type=recovery"), qPrintable(link));

        // The mailed link is absolute, and pathOf turns it into a request against the test server.
        const HttpResult opened = request("GET", QString::fromUtf8(pathOf(link)));
        QCOMPARE(opened.status, 303);
        const QString location = QString::fromUtf8(opened.header("location"));
        QVERIFY2(location.startsWith("veloria://login-callback#"), qPrintable(location));
        const QByteArray access = queryOf(location, "access_token", true).toLatin1();
        QCOMPARE(request("GET", "/auth/v1/user", apiHeaders(access)).object().value("email").toString(),
                 email);
        // type=recovery in the fragment tells the receiving app that the session came from a
        // reset.
        QCOMPARE(queryOf(location, "type", true), "recovery");
        // The session may set a new password.
        QCOMPARE(
            request("PUT", "/auth/v1/user", jsonHeaders(access), json({{"password", "remembered"}})).status,
            200);
        QCOMPARE(signIn(email, "remembered").status, 200);

        // A link works once.
        const QString again =
            QString::fromUtf8(request("GET", QString::fromUtf8(pathOf(link))).header("location"));
        // Opening the link a second time still redirects, but with error_code otp_expired in the
        // fragment.
        QCOMPARE(queryOf(again, "error_code", true), "otp_expired");

        // Unknown addresses get the same answer and no mail.
        const QString stranger = randomEmail();
        QCOMPARE(post("/auth/v1/recover", {{"email", stranger}}).status, 200);
        QVERIFY(outboxLink(dataDir, stranger).isEmpty());
        // A malformed address is refused with 400, so the uniform answer covers only well-formed
        // addresses.
        QCOMPARE(post("/auth/v1/recover", {{"email", "nonsense"}}).status, 400);
    }

    // Runs a second server on the same database with e-mail confirmation on and checks that
    // sign-up then holds back the session until the mailed link is used.
    void confirmationMailWhenSwitchedOn()
    {
        // A second server on the same database with e-mail confirmation switched on.
        const SecondServer server(VELORIA_SERVER_PATH, {"--confirm-email", "--source", VELORIA_SOURCE_DIR});
        const QString base = server.url;
        QVERIFY(!base.isEmpty());

        const QString email = randomEmail();
        // Sign-up returns the user with confirmation_sent_at set and no tokens.
        HttpResult r = requestAt(base, "POST", "/auth/v1/signup", jsonHeaders(),
                                 json({{"email", email}, {"password", "confirm me"}}));
        QCOMPARE(r.status, 200);
        QVERIFY(!r.object().contains("access_token"));
        QCOMPARE(r.object().value("email").toString(), email);
        QVERIFY(!r.object().value("confirmation_sent_at").isNull());
        QVERIFY(r.object().value("email_confirmed_at").isNull());

        r = requestAt(base, "POST", "/auth/v1/token?grant_type=password", jsonHeaders(),
                      json({{"email", email}, {"password", "confirm me"}}));
        QCOMPARE(r.status, 400);
        QCOMPARE(errorCode(r), "email_not_confirmed");
        // The settings of this server report mailer_autoconfirm false, unlike the main one checked
        // in settingsAndHealth.
        QCOMPARE(requestAt(base, "GET", "/auth/v1/settings", apiHeaders())
                     .object()
                     .value("mailer_autoconfirm")
                     .toBool(),
                 false);

        const QString link = outboxLink(server.dataDir(), email);
        QVERIFY2(link.contains("type=signup"), qPrintable(link));
        // The token of the link, posted as token_hash, confirms and signs in.
        const QString token = queryOf(link, "token");
        // A hash that matches nothing is answered as otp_expired, the same as a spent link.
        r = requestAt(base, "POST", "/auth/v1/verify", jsonHeaders(),
                      json({{"type", "signup"}, {"token_hash", "x" + token}}));
        QCOMPARE(r.status, 403);
        QCOMPARE(errorCode(r), "otp_expired");
        r = requestAt(base, "POST", "/auth/v1/verify", jsonHeaders(),
                      json({{"type", "signup"}, {"token_hash", token}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user").toObject().value("email").toString(), email);
        QVERIFY(!r.object().value("user").toObject().value("email_confirmed_at").isNull());
        QCOMPARE(signIn(email, "confirm me").status, 200);

        // Signed up from the app (PKCE, its login redirect): the link confirms and hands a code back.
        const QByteArray verifier =
            base64Url(QUuid::createUuid().toRfc4122() + QUuid::createUuid().toRfc4122());
        const QString challenge =
            QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)));
        const QString appUser = randomEmail();
        r = requestAt(base, "POST",
                      "/auth/v1/signup?redirect_to=" + QUrl::toPercentEncoding("veloria://login-callback"),
                      jsonHeaders(),
                      json({{"email", appUser},
                            {"password", "confirm me"},
                            {"code_challenge", challenge},
                            {"code_challenge_method", "s256"}}));
        QCOMPARE(r.status, 200);
        // With a PKCE sign-up the link redirects with a code in the query instead of tokens in the
        // fragment.
        HttpResult opened =
            requestAt(base, "GET", QString::fromUtf8(pathOf(outboxLink(server.dataDir(), appUser))));
        QCOMPARE(opened.status, 303);
        const QString location = QString::fromUtf8(opened.header("location"));
        QVERIFY2(location.startsWith("veloria://login-callback?code="), qPrintable(location));
        // Exchanging the code with the matching verifier returns the session of the new user.
        r = requestAt(base, "POST", "/auth/v1/token?grant_type=pkce", jsonHeaders(),
                      json({{"auth_code", queryOf(location, "code")},
                            {"code_verifier", QString::fromLatin1(verifier)}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user").toObject().value("email").toString(), appUser);

        // With nowhere to hand back to, the stack's own page says so, escaping what it shows; a spent link
        // says it has expired.
        const QString plain = randomEmail();
        QCOMPARE(requestAt(base, "POST", "/auth/v1/signup", jsonHeaders(),
                           json({{"email", plain}, {"password", "confirm me"}}))
                     .status,
                 200);
        const QString plainLink = outboxLink(server.dataDir(), plain);
        // The appended "%3Cscript%3E" would appear as a raw tag if the page echoed the query
        // unescaped.
        opened = requestAt(base, "GET", QString::fromUtf8(pathOf(plainLink)) + "&x=%3Cscript%3E");
        QCOMPARE(opened.status, 200);
        QVERIFY(opened.header("content-type").startsWith("text/html"));
        QVERIFY(opened.body.contains("Your email address is confirmed"));
        QVERIFY(opened.body.contains("return to Veloria"));
        QVERIFY(!opened.body.contains("<script>"));
        // Opening the page confirmed the address, so password sign-in now works.
        QCOMPARE(requestAt(base, "POST", "/auth/v1/token?grant_type=password", jsonHeaders(),
                           json({{"email", plain}, {"password", "confirm me"}}))
                     .status,
                 200);
        // Opening the same link again shows the expired page with 403.
        opened = requestAt(base, "GET", QString::fromUtf8(pathOf(plainLink)));
        QCOMPARE(opened.status, 403);
        QVERIFY(opened.body.contains("This link has expired"));
    }

    // The main server has mailer_autoconfirm on and both the e-mail and Google providers switched
    // on.
    void settingsAndHealth()
    {
        const QJsonObject settings = request("GET", "/auth/v1/settings", apiHeaders()).object();
        QCOMPARE(settings.value("external").toObject().value("google").toBool(), true);
        QCOMPARE(settings.value("external").toObject().value("email").toBool(), true);
        QCOMPARE(settings.value("mailer_autoconfirm").toBool(), true);
        // Health answers without any API key.
        QCOMPARE(request("GET", "/auth/v1/health").status, 200);
        QCOMPARE(request("GET", "/auth/v1/nothing-here", apiHeaders()).status, 404);
        // A known path with an unsupported method gets 405, while an unknown path gets 404.
        QCOMPARE(request("DELETE", "/auth/v1/user", apiHeaders()).status, 405);
    }

    // The reset link of a PKCE recovery goes to the app with a code; only the verifier's holder turns it
    // into a session, which may then set a new password but not the same one again.
    void pkceRecovery()
    {
        // Recovery with a code challenge mails a link that redirects with a code, which the
        // password-grant path is not involved in.
        const QString email = randomEmail();
        signUpUser(email, "forgotten one");
        const QString dataDir = readStack().dataDir;
        const QByteArray verifier =
            base64Url(QUuid::createUuid().toRfc4122() + QUuid::createUuid().toRfc4122());
        const QString challenge =
            QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)));
        HttpResult r =
            post("/auth/v1/recover?redirect_to=" + QUrl::toPercentEncoding("veloria://login-callback"),
                 {{"email", email}, {"code_challenge", challenge}, {"code_challenge_method", "s256"}});
        QCOMPARE(r.status, 200);
        const QString link = outboxLink(dataDir, email);
        const HttpResult opened = request("GET", QString::fromUtf8(pathOf(link)));
        QCOMPARE(opened.status, 303);
        const QString location = QString::fromUtf8(opened.header("location"));
        QVERIFY2(location.startsWith("veloria://login-callback?code="), qPrintable(location));
        const QString code = queryOf(location, "code");
        // Without the verifier the code is worth nothing (and is spent).
        r = post("/auth/v1/token?grant_type=pkce",
                 {{"auth_code", code}, {"code_verifier", QString(64, 'b')}});
        // A verifier of 64 repeated characters does not match the challenge.
        QCOMPARE(r.status, 403);

        // A second reset, exchanged properly.
        QCOMPARE(post("/auth/v1/recover?redirect_to=" + QUrl::toPercentEncoding("veloria://login-callback"),
                      {{"email", email}, {"code_challenge", challenge}, {"code_challenge_method", "s256"}})
                     .status,
                 200);
        // The second recovery mail's link is opened and the code is read from its redirect query.
        const QString second = queryOf(
            QString::fromUtf8(
                request("GET", QString::fromUtf8(pathOf(outboxLink(dataDir, email)))).header("location")),
            "code");
        r = post("/auth/v1/token?grant_type=pkce",
                 {{"auth_code", second}, {"code_verifier", QString::fromLatin1(verifier)}});
        QCOMPARE(r.status, 200);
        const QByteArray access = r.object().value("access_token").toString().toLatin1();
        // The amr claim's first method records that the session came from recovery.
        QCOMPARE(tokenClaims(access).value("amr").toArray().first().toObject().value("method").toString(),
                 "recovery");

        // A recovery session cannot set the password it already had.
        r = request("PUT", "/auth/v1/user", jsonHeaders(access), json({{"password", "forgotten one"}}));
        QCOMPARE(r.status, 422);
        QCOMPARE(errorCode(r), "same_password");
        QCOMPARE(
            request("PUT", "/auth/v1/user", jsonHeaders(access), json({{"password", "found again"}})).status,
            200);
        QCOMPARE(signIn(email, "found again").status, 200);
        QCOMPARE(signIn(email, "forgotten one").status, 400);
        // A code challenge that is too short is refused with 400.
        QCOMPARE(post("/auth/v1/recover", {{"email", email}, {"code_challenge", "short"}}).status, 400);
    }

    // NUL cannot be stored in PostgreSQL text: "a\0b@x.com" would become "a". Every auth field refuses it.
    void nulIsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        const QString email = randomEmail();
        QTest::newRow("sign-up e-mail")
            << QByteArray("POST") << "/auth/v1/signup"
            << QByteArray(R"({"email":"a\u0000)" + email.toUtf8() + R"(","password":"long enough"})")
            << false;
        QTest::newRow("sign-up metadata")
            << QByteArray("POST") << "/auth/v1/signup"
            << QByteArray(R"({"email":")" + email.toUtf8() +
                          R"(","password":"long enough","data":{"name":"x\u0000"}})")
            << false;
        QTest::newRow("password") << QByteArray("POST") << "/auth/v1/token?grant_type=password"
                                  << QByteArray(R"({"email":")" + email.toUtf8() +
                                                R"(","password":"a\u0000b"})")
                                  << false;
        // The NUL here sits inside an address with more text after it.
        QTest::newRow("recovery e-mail")
            << QByteArray("POST") << "/auth/v1/recover"
            << QByteArray(R"({"email":"victim@example.test\u0000.attacker"})") << false;
        QTest::newRow("metadata key")
            << QByteArray("PUT") << "/auth/v1/user" << QByteArray(R"({"data":{"a\u0000":1}})") << true;
        QTest::newRow("metadata value") << QByteArray("PUT") << "/auth/v1/user"
                                        << QByteArray(R"({"data":{"bio":["ok","x\u0000"]}})") << true;
        // The NUL arrives percent-encoded in a query parameter.
        QTest::newRow("query") << QByteArray("POST") << "/auth/v1/recover?redirect_to=veloria%00x"
                               << QByteArray(R"({"email":"someone@example.test"})") << false;
    }
    void nulIsRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        // Only the PUT rows need a token, so only they sign up a fresh user.
        const QByteArray token = signedIn ? signUpUser(randomEmail()).accessToken : QByteArray();
        const HttpResult r = request(method, path, jsonHeaders(token), body);
        QCOMPARE(r.status, 400);
        QCOMPARE(errorCode(r), "validation_failed");
        // No row may have left a truncated account whose address is "a".
        QCOMPARE(psql("select count(*) from auth.users where email = 'a'"), QByteArray("0"));
    }

    // A failure inside the server answers without its internals: no SQL, no libpq text, no paths.
    void serverFailuresShowNoInternals()
    {
        // A validly signed token whose subject is not a user id makes the user look-up fail.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Signed with the stack's secret, so the token passes verification; the sub is not a UUID
        // and holds quote and SQL text, which makes the user look-up fail.
        const QByteArray forged = makeToken({{"alg", "HS256"}, {"typ", "JWT"}},
                                            {{"sub", "x'; select 1 --"},
                                             {"role", "authenticated"},
                                             {"aud", "authenticated"},
                                             {"exp", now + 600},
                                             {"iat", now}},
                                            stackSecret());
        const HttpResult r = request("GET", "/auth/v1/user", apiHeaders(forged));
        // Any error status will do, but the body must still parse as JSON.
        QVERIFY2(r.status >= 400, r.body.constData());
        QVERIFY(!r.json.isUndefined());
        // None of these words may appear in the body; it is printed on failure.
        for (const char *internal : {"uuid", "syntax", "select", "SELECT", "/run", "libpq", "postgres"})
            QVERIFY2(!r.body.contains(internal), r.body.constData());
    }

    // Ten wrong passwords within five minutes lock the account's password sign-in (the right password
    // included) with 429; other accounts and successful sign-ins are not held back.
    void failedSignInsAreLimited()
    {
        const QString email = randomEmail();
        const QString other = randomEmail();
        signUpUser(email, "the right one");
        signUpUser(other, "the right one");
        // Success does not count.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(signIn(email, "the right one").status, 200);
        // The twelve earlier successes exceed the limit without tripping it; ten wrong passwords
        // are each still answered with invalid_credentials.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(errorCode(signIn(email, "a wrong one")), "invalid_credentials");
        // The eleventh attempt gets 429 whether the password is wrong or right.
        for (const QString &password : {QString("a wrong one"), QString("the right one")}) {
            const HttpResult limited = signIn(email, password);
            QCOMPARE(limited.status, 429);
            QCOMPARE(errorCode(limited), "over_request_rate_limit");
        }
        // The limit is kept per account, so another address still signs in.
        QCOMPARE(signIn(other, "the right one").status, 200);
    }

    // E-mails per address are limited, for known and unknown addresses alike.
    void emailsPerAddressAreLimited()
    {
        // Five recovery mails per address go through and the sixth gets 429.
        const QString email = randomEmail();
        signUpUser(email, "mail me");
        // An unknown address is limited the same way, so the limit does not show whether an
        // account exists; each address starts its own count.
        for (const QString &address : {email, randomEmail()}) {
            for (int i = 0; i < 5; ++i)
                QCOMPARE(post("/auth/v1/recover", {{"email", address}}).status, 200);
            const HttpResult limited = post("/auth/v1/recover", {{"email", address}});
            QCOMPARE(limited.status, 429);
            QCOMPARE(errorCode(limited), "over_email_send_rate_limit");
        }
    }

    // Google sign-in here is a page with a hidden flow id; posting the callback form with that
    // flow and an address completes it and redirects with a code.
    void googleSignInWithPkce()
    {
        const QByteArray verifier =
            base64Url(QUuid::createUuid().toRfc4122() + QUuid::createUuid().toRfc4122());
        const QByteArray challenge =
            base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
        const QString email = randomEmail();
        // Returns the authorize page and the callback's Location, so callers check both the page
        // and where it leads.
        auto authorize = [&](const QString &redirectTo) {
            const HttpResult page = request(
                "GET", "/auth/v1/authorize?provider=google&code_challenge=" + challenge +
                           "&code_challenge_method=s256&redirect_to=" + QUrl::toPercentEncoding(redirectTo));
            // Captures the value of the hidden input named flow; without a match the capture is
            // empty.
            const auto flow =
                QRegularExpression("name=\"flow\" value=\"([^\"]+)\"").match(QString::fromUtf8(page.body));
            const HttpResult back =
                request("POST", "/auth/v1/callback", {{"Content-Type", "application/x-www-form-urlencoded"}},
                        "flow=" + flow.captured(1).toUtf8() + "&email=" + QUrl::toPercentEncoding(email) +
                            "&name=Mary+Magdalene");
            // The name field of the callback form becomes full_name in user_metadata.
            return std::pair{page, QString::fromUtf8(back.header("location"))};
        };
        const auto [page, location] = authorize("veloria://login-callback");
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("content-type").startsWith("text/html"));
        QVERIFY2(location.startsWith("veloria://login-callback?code="), qPrintable(location));
        const QString code = queryOf(location, "code");

        // A wrong verifier spends the code.
        HttpResult r = post("/auth/v1/token?grant_type=pkce",
                            {{"auth_code", code}, {"code_verifier", QString(64, 'a')}});
        QCOMPARE(r.status, 403);
        QCOMPARE(errorCode(r), "bad_code_verifier");
        // After a failed exchange the right verifier finds no flow, so a wrong verifier spends the
        // code.
        r = post("/auth/v1/token?grant_type=pkce",
                 {{"auth_code", code}, {"code_verifier", QString::fromLatin1(verifier)}});
        QCOMPARE(r.status, 404);
        QCOMPARE(errorCode(r), "flow_state_not_found");

        // A second, fresh flow is exchanged with the right verifier.
        const QString code2 = queryOf(authorize("veloria://login-callback").second, "code");
        r = post("/auth/v1/token?grant_type=pkce",
                 {{"auth_code", code2}, {"code_verifier", QString::fromLatin1(verifier)}});
        QCOMPARE(r.status, 200);
        const QJsonObject user = r.object().value("user").toObject();
        QCOMPARE(user.value("email").toString(), email);
        QCOMPARE(user.value("user_metadata").toObject().value("full_name").toString(), "Mary Magdalene");
        QCOMPARE(user.value("app_metadata").toObject().value("provider").toString(), "google");
        QVERIFY(!user.value("email_confirmed_at").isNull());
        // Replaying the spent code without a verifier is refused with 400.
        QCOMPARE(post("/auth/v1/token?grant_type=pkce", {{"auth_code", code2}}).status, 400);

        // redirect_to off the allow-list falls back to the site URL, look-alike hosts included.
        const QString site = readStack().url;
        for (const QString &evil :
             {QString("https://evil.example/steal"), QString("http://127.0.0.1.evil.example/x"),
              QString("http://user@evil.example"), QString("javascript:alert(1)")}) {
            // Each of these lands on the site URL with a code: another host, a host that only
            // starts like the loopback address, user info before the host, and a non-HTTP scheme.
            const QString landed = authorize(evil).second;
            QVERIFY2(landed.startsWith(site + "?code="), qPrintable(evil + " -> " + landed));
        }
    }

    // Unknown providers, short challenges and unknown flows are refused, and a bad address shows
    // the sign-in page again with its input escaped.
    void googleSignInRefusesBadInput()
    {
        QCOMPARE(request("GET", "/auth/v1/authorize?provider=myspace").status, 400);
        QCOMPARE(request("GET",
                         "/auth/v1/authorize?provider=google&code_challenge=short&code_challenge_method=s256")
                     .status,
                 400);
        const Headers form{{"Content-Type", "application/x-www-form-urlencoded"}};
        // A flow that is not a UUID and a well-formed but unknown UUID both get 404.
        QCOMPARE(request("POST", "/auth/v1/callback", form, "flow=not-a-uuid&email=a%40b.test").status, 404);
        QCOMPARE(request("POST", "/auth/v1/callback", form,
                         "flow=" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() +
                             "&email=a%40b.test")
                     .status,
                 404);
        // A bad e-mail shows the page again, with what was typed escaped.
        const HttpResult page = request("GET", "/auth/v1/authorize?provider=google");
        // A new flow is taken from a fresh authorize page, so this callback reaches address
        // validation.
        const auto flow =
            QRegularExpression("name=\"flow\" value=\"([^\"]+)\"").match(QString::fromUtf8(page.body));
        const HttpResult again =
            request("POST", "/auth/v1/callback", form,
                    "flow=" + flow.captured(1).toUtf8() + "&email=%3Cscript%3Ex&name=%22%3E%3Cb%3E");
        QCOMPARE(again.status, 400);
        // Neither the typed address nor the name appears unescaped on the returned page.
        QVERIFY(!again.body.contains("<script>x"));
        QVERIFY(!again.body.contains("\"><b>"));
    }

    // Without a code challenge the callback redirects straight to redirect_to with the session in
    // the fragment.
    void implicitGoogleSignIn()
    {
        // This loopback redirect is accepted as it stands, unlike the targets refused in
        // googleSignInWithPkce.
        const HttpResult page = request("GET", "/auth/v1/authorize?provider=google&redirect_to=" +
                                                   QUrl::toPercentEncoding("http://127.0.0.1:9/done"));
        const auto flow =
            QRegularExpression("name=\"flow\" value=\"([^\"]+)\"").match(QString::fromUtf8(page.body));
        const QString email = randomEmail();
        const HttpResult back =
            request("POST", "/auth/v1/callback", {{"Content-Type", "application/x-www-form-urlencoded"}},
                    "flow=" + flow.captured(1).toUtf8() + "&email=" + QUrl::toPercentEncoding(email));
        const QString location = QString::fromUtf8(back.header("location"));
        // The redirect keeps the given path and puts access_token in the fragment.
        QVERIFY2(location.startsWith("http://127.0.0.1:9/done#access_token="), qPrintable(location));
        const QByteArray access = queryOf(location, "access_token", true).toLatin1();
        QCOMPARE(request("GET", "/auth/v1/user", apiHeaders(access)).object().value("email").toString(),
                 email);
        // The flow is spent.
        QCOMPARE(request("POST", "/auth/v1/callback", {{"Content-Type", "application/x-www-form-urlencoded"}},
                         "flow=" + flow.captured(1).toUtf8() + "&email=" + QUrl::toPercentEncoding(email))
                     .status,
                 404);
    }
};

// QTEST_GUILESS_MAIN supplies a main that runs AuthTest without a GUI application.
QTEST_GUILESS_MAIN(AuthTest)
#include "auth_test.moc"
