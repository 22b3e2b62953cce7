// Object storage over HTTP: uploads as the official clients send them, public download, overwrite rules,
// the avatars bucket's folder policy, limits, and paths and bodies that must not get through.

#include "test_support.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace veloria::test;

namespace {

// The result starts with the eight signature bytes of a PNG file and is padded with random bytes
// to `size`. For 64 that is 8 signature bytes and 56 random ones; truncate cuts the signature for
// sizes under 8.
QByteArray pictureBytes(qsizetype size = 2048)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    while (bytes.size() < size)
        bytes.append(char(QRandomGenerator::global()->bounded(256)));
    bytes.truncate(size);
    return bytes;
}

// The object path the profile editor builds: "<user id>/avatar_<microseconds>.jpg".
QString avatarPath(const QString &userId)
{
    // The counter keeps two paths made in the same millisecond apart. At millisecond 5 the first
    // two calls give avatar_5001 and avatar_5002.
    static int sequence = 0;
    return QStringLiteral("%1/avatar_%2.jpg")
        .arg(userId)
        .arg(QDateTime::currentMSecsSinceEpoch() * 1000 + ++sequence);
}

// Content-Type is added only when non-empty, so the "no type" row sends no such header at all.
// Extra headers come after the key headers, and the path is always under the avatars bucket.
HttpResult upload(const QByteArray &method, const QString &path, const QByteArray &token,
                  const QByteArray &body, const QByteArray &contentType = "image/jpeg",
                  const Headers &extra = {})
{
    Headers headers = apiHeaders(token);
    if (!contentType.isEmpty())
        headers.emplace_back("Content-Type", contentType);
    headers.append(extra);
    return request(method, "/storage/v1/object/avatars/" + path, headers, body);
}

// No key is sent unless the caller passes headers, so this checks that public reads need none.
HttpResult download(const QString &path, const Headers &headers = {})
{
    return request("GET", "/storage/v1/object/public/avatars/" + path, headers);
}

// The hosted service's error form: HTTP 400 with the real status in the body.
void verifyStorageError(const HttpResult &r, const char *statusCode)
{
    QCOMPARE(r.status, 400);
    // The status is compared as a string, so "409" in the body must match exactly.
    QCOMPARE(r.object().value("statusCode").toString(), QString::fromLatin1(statusCode));
    QVERIFY(!r.object().value("error").toString().isEmpty());
    QVERIFY(!r.object().value("message").toString().isEmpty());
}

// Every file under the stack's storage folder whose name contains `part`.
QStringList storedFilesNamed(const QString &part)
{
    QStringList found;
    // The walk includes hidden files and every subfolder, so a file that lands in a dotted folder
    // is found too.
    QDirIterator it(readStack().dataDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFileInfo(file).fileName().contains(part))
            found.append(file);
    }
    return found;
}

int statusOf(const QByteArray &rawResponse)
{
    // A raw answer starts "HTTP/1.1 " and the code sits at offsets 9 to 11. An empty answer, which
    // rawExchange gives when it cannot connect, yields 0 and fails any 4xx check.
    return rawResponse.mid(9, 3).toInt(); // "HTTP/1.1 400 ..."
}

} // namespace

// Both users are made once and shared by every test. Each test builds fresh object paths with
// avatarPath, so uploads from different tests never collide in the shared bucket.
class StorageApiTest : public QObject
{
    Q_OBJECT
    TestUser owner, other;

private slots:
    void initTestCase()
    {
        // signUpUser marks the run failed when the server does not hand back an id and a token.
        owner = signUpUser(randomEmail());
        other = signUpUser(randomEmail());
    }

    void uploadThenReadBackPublicly()
    {
        const QString path = avatarPath(owner.id);
        const QByteArray bytes = pictureBytes();
        // x-upsert false asks for a plain create; the Cache-Control header must come back
        // unchanged on download.
        const HttpResult r = upload("POST", path, owner.accessToken, bytes, "image/jpeg",
                                    {{"Cache-Control", "max-age=3600"}, {"x-upsert", "false"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("Key").toString(), "avatars/" + path);
        QVERIFY(!r.object().value("Id").toString().isEmpty());

        // Read with no key at all, as an image view does with the stored public URL.
        const HttpResult got = download(path);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, bytes);
        QCOMPARE(got.header("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(got.header("cache-control"), QByteArray("max-age=3600"));

        // Checks the bytes on disk under the stack's storage folder as well as over HTTP.
        QFile stored(readStack().dataDir + "/storage/avatars/" + path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), bytes);

        const QByteArray eTag = got.header("etag");
        QVERIFY(!eTag.isEmpty());
        // Sending the returned ETag back as If-None-Match must give 304 Not Modified.
        QCOMPARE(download(path, {{"If-None-Match", eTag}}).status, 304);
    }

    // What supabase-js sends for a Blob: a form with the cache time and one unnamed file part.
    void multipartFormAsTheClientSendsIt()
    {
        const QString path = avatarPath(owner.id);
        const QByteArray bytes = pictureBytes();
        const QByteArray boundary = "----formdata-undici-031907418311";
        // The cacheControl field holds seconds only and the file part has an empty name and its
        // own Content-Type. The checks below expect the part's image/png to be kept, not the
        // multipart type, and 3600 to come back as "max-age=3600".
        const QByteArray body =
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n--" +
            boundary +
            "\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
            "Content-Type: image/png\r\n\r\n" +
            bytes + "\r\n--" + boundary + "--\r\n";
        const HttpResult r =
            upload("POST", path, owner.accessToken, body, "multipart/form-data; boundary=" + boundary);
        QCOMPARE(r.status, 200);

        const HttpResult got = download(path);
        QCOMPARE(got.body, bytes);
        QCOMPARE(got.header("content-type"), QByteArray("image/png"));
        QCOMPARE(got.header("cache-control"), QByteArray("max-age=3600"));
    }

    void overwritesOnlyWithUpsert()
    {
        const QString path = avatarPath(owner.id);
        const QByteArray first = pictureBytes(), second = pictureBytes(), third = pictureBytes();
        QCOMPARE(upload("POST", path, owner.accessToken, first).status, 200);

        // A second POST without x-upsert must be refused with 409 and leave the first bytes in
        // place.
        const HttpResult again = upload("POST", path, owner.accessToken, second);
        verifyStorageError(again, "409");
        QCOMPARE(again.object().value("error").toString(), QString("Duplicate"));
        QCOMPARE(again.object().value("message").toString(), QString("The resource already exists"));
        QCOMPARE(download(path).body, first);

        QCOMPARE(upload("POST", path, owner.accessToken, second, "image/jpeg", {{"x-upsert", "true"}}).status,
                 200);
        QCOMPARE(download(path).body, second);
        // PUT replaces the object without any x-upsert header.
        QCOMPARE(upload("PUT", path, owner.accessToken, third).status, 200);
        QCOMPARE(download(path).body, third);
    }

    // The avatars policies: a signed-in user writes only under their own user id's folder.
    void writesOnlyInOwnFolder_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("folder");
        QTest::newRow("another user's folder") << "owner"
                                               << "other";
        QTest::newRow("not signed in") << "anon"
                                       << "owner";
        QTest::newRow("bucket root") << "owner"
                                     << "";
    }

    void writesOnlyInOwnFolder()
    {
        QFETCH(QString, who);
        QFETCH(QString, folder);
        // Any `who` other than "owner" sends no user token, and apiHeaders then puts the anon key
        // in Authorization.
        const QByteArray token = who == "owner" ? owner.accessToken : QByteArray();
        // A timestamped name lets storedFilesNamed look for exactly this attempt's file.
        const QString name = QStringLiteral("refused_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch());
        // The "bucket root" row has no folder at all, only the file name.
        const QString path = folder == "owner"   ? owner.id + '/' + name
                             : folder == "other" ? other.id + '/' + name
                                                 : name;

        // Both a plain create and an upsert must be refused, so overwrite permission grants
        // nothing extra.
        verifyStorageError(upload("POST", path, token, pictureBytes()), "403");
        verifyStorageError(upload("POST", path, token, pictureBytes(), "image/jpeg", {{"x-upsert", "true"}}),
                           "403");
        verifyStorageError(download(path), "404");
        QCOMPARE(storedFilesNamed(name), QStringList());
    }

    void uploadNeedsTheKey()
    {
        // Only Content-Type is sent, with no apikey or Authorization, and the answer must be a
        // plain 401.
        const HttpResult r = request("POST", "/storage/v1/object/avatars/" + avatarPath(owner.id),
                                     {{"Content-Type", "image/jpeg"}}, pictureBytes());
        QCOMPARE(r.status, 401);
    }

    void sizeAndTypeLimits_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("statusCode"); // "" for success
        // 5 * 1024 * 1024 = 5242880 bytes is accepted, and 5242881 must give 413.
        constexpr qsizetype limit = 5 * 1024 * 1024;
        QTest::newRow("exactly 5 MiB") << QByteArray("image/jpeg") << limit << QString();
        QTest::newRow("one byte over") << QByteArray("image/jpeg") << limit + 1 << QString("413");
        // Accepted, so type matching must ignore case and parameters.
        QTest::newRow("type with parameters") << QByteArray("Image/PNG; q=1") << qsizetype(100) << QString();
        QTest::newRow("text") << QByteArray("text/plain;charset=UTF-8") << qsizetype(100) << QString("415");
        QTest::newRow("bytes") << QByteArray("application/octet-stream") << qsizetype(100) << QString("415");
        QTest::newRow("type the bucket does not list")
            << QByteArray("image/svg+xml") << qsizetype(100) << QString("415");
        // An empty type makes upload leave out Content-Type entirely.
        QTest::newRow("no type") << QByteArray() << qsizetype(100) << QString("415");
    }

    void sizeAndTypeLimits()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(qsizetype, size);
        QFETCH(QString, statusCode);
        const QString path = avatarPath(owner.id);
        const HttpResult r = upload("POST", path, owner.accessToken, pictureBytes(size), contentType);
        // An empty statusCode marks a row that must succeed and store exactly `size` bytes.
        if (statusCode.isEmpty()) {
            QCOMPARE(r.status, 200);
            QCOMPARE(download(path).body.size(), size);
        } else {
            verifyStorageError(r, statusCode.toLatin1().constData());
            // A refused upload must leave nothing behind to download.
            verifyStorageError(download(path), "404");
        }
    }

    // Sent byte for byte: each path tries to leave the bucket or the user's folder. Nothing may be written
    // anywhere under the stack's folder.
    void pathsCannotEscapeTheBucket_data()
    {
        QTest::addColumn<QByteArray>("path"); // after /storage/v1/object/; USER is the owner's id
        QTest::newRow("dot-dot") << QByteArray("avatars/USER/../../escaped_1.jpg");
        QTest::newRow("encoded dot-dot") << QByteArray("avatars/USER/%2e%2e/%2E%2E/escaped_2.jpg");
        QTest::newRow("encoded slash") << QByteArray("avatars/USER/..%2F..%2Fescaped_3.jpg");
        QTest::newRow("encoded slash in the folder") << QByteArray("avatars/USER%2F..%2F..%2Fescaped_4.jpg");
        QTest::newRow("encoded backslash") << QByteArray("avatars/USER/..%5C..%5Cescaped_5.jpg");
        QTest::newRow("backslash") << QByteArray("avatars/USER/..\\..\\escaped_6.jpg");
        QTest::newRow("absolute") << QByteArray("avatars//tmp/escaped_7.jpg");
        QTest::newRow("NUL") << QByteArray("avatars/USER/escaped_8.jpg%00.png");
        QTest::newRow("dot folder") << QByteArray("avatars/USER/./escaped_9.jpg");
        QTest::newRow("line break") << QByteArray("avatars/USER/%0Aescaped_10.jpg");
        QTest::newRow("dot-dot bucket") << QByteArray("%2e%2e/USER/escaped_11.jpg");
        QTest::newRow("hidden bucket") << QByteArray(".incoming/USER/escaped_12.jpg");
    }

    void pathsCannotEscapeTheBucket()
    {
        QFETCH(QByteArray, path);
        // Every row's USER placeholder becomes the owner's real id.
        path.replace("USER", owner.id.toLatin1());
        const QByteArray body = pictureBytes(64);
        // The request is written by hand so the path reaches the server byte for byte. x-upsert
        // true rules out a duplicate refusal, and Connection: close lets rawExchange stop when the
        // server hangs up.
        const QByteArray raw = "POST /storage/v1/object/" + path +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + readStack().anonKey +
                               "\r\nAuthorization: Bearer " + owner.accessToken +
                               "\r\nContent-Type: image/jpeg\r\nx-upsert: true\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        const QByteArray answer = rawExchange(raw);
        const int status = statusOf(answer);
        // Any 4xx passes; the raw answer is shown if it does not.
        QVERIFY2(status >= 400 && status < 500, answer.constData());
        // Every row's file name starts with "escaped_", so one search covers all of them.
        QCOMPARE(storedFilesNamed("escaped_"), QStringList());
    }

    void downloadsCannotEscapeTheBucket_data()
    {
        QTest::addColumn<QByteArray>("path"); // after /storage/v1/object/public/
        QTest::newRow("encoded dot-dot") << QByteArray("avatars/%2e%2e/%2e%2e/jwt_secret");
        QTest::newRow("encoded slash") << QByteArray("avatars/..%2F..%2Fjwt_secret");
        QTest::newRow("dot-dot") << QByteArray("avatars/../../jwt_secret");
        QTest::newRow("absolute") << QByteArray("avatars//etc/passwd");
    }

    void downloadsCannotEscapeTheBucket()
    {
        QFETCH(QByteArray, path);
        // The request carries no key, as a public read would.
        const QByteArray answer = rawExchange("GET /storage/v1/object/public/" + path +
                                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        const int status = statusOf(answer);
        QVERIFY2(status >= 400 && status < 500, answer.constData());
        QFile secret(readStack().dataDir + "/jwt_secret");
        QVERIFY(secret.open(QIODevice::ReadOnly));
        // The secret is read from the stack's own file, so the check holds whatever its value is.
        QVERIFY(!answer.contains(secret.readAll().trimmed()));
        // "root:" starts the first line of /etc/passwd, so its absence shows that file was not
        // served.
        QVERIFY(!answer.contains("root:"));
    }

    void malformedFormsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        // One file part with no closing boundary line, reused by several rows.
        const QByteArray part = "--b\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
                                "Content-Type: image/png\r\n\r\nPNGDATA\r\n";
        QTest::newRow("no closing boundary") << part;
        QTest::newRow("no file part") << QByteArray(
            "--b\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n--b--\r\n");
        QTest::newRow("two files") << part + part + "--b--\r\n";
        QTest::newRow("part without headers end")
            << QByteArray("--b\r\nContent-Disposition: form-data; name=");
        QTest::newRow("not a form at all") << QByteArray("hello");
        QTest::newRow("empty") << QByteArray();
    }

    void malformedFormsAreRefused()
    {
        QFETCH(QByteArray, body);
        const QString path = avatarPath(owner.id);
        // The header's boundary "b" matches the bodies, so only the body's shape can cause the
        // 400.
        verifyStorageError(upload("POST", path, owner.accessToken, body, "multipart/form-data; boundary=b"),
                           "400");
        verifyStorageError(download(path), "404");
    }

    void missingBucketsAndObjects()
    {
        // The body is a valid picture with a user token, so the only fault is the bucket name.
        const HttpResult noBucket = request(
            "POST", "/storage/v1/object/no-such-bucket/" + avatarPath(owner.id),
            apiHeaders(owner.accessToken) << std::pair<QByteArray, QByteArray>("Content-Type", "image/png"),
            pictureBytes());
        verifyStorageError(noBucket, "404");
        QCOMPARE(noBucket.object().value("error").toString(), QString("Bucket not found"));
        verifyStorageError(request("GET", "/storage/v1/object/public/no-such-bucket/x.png"), "404");
        // A freshly made path that was never uploaded.
        const HttpResult noObject = download(avatarPath(owner.id));
        verifyStorageError(noObject, "404");
        QCOMPARE(noObject.object().value("message").toString(), QString("Object not found"));
    }
};

// Supplies main with a QCoreApplication and runs every private slot as a test.
QTEST_GUILESS_MAIN(StorageApiTest)
#include "storage_api_test.moc"
