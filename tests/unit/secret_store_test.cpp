// The secret store where no keyring service runs (as on this machine and in CI): the owner-only file.

#include "core/platform/secret_store.h"
#include "task_wait.h"

#include <QFileInfo>
#include <QtTest>

using namespace veloria;

using veloria::test::await;

class SecretStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void fallbackFileIsPrivateAndSharedBetweenInstances()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("a session bus runs here, so a keyring may take the secrets");
        const SecretStore store(QStringLiteral("unit"));
        QVERIFY(!await(store.read(QStringLiteral("session"))));

        const QString secret = QStringLiteral("refresh-token-é\n{\"json\": true}");
        await(store.write(QStringLiteral("session"), secret));
        const QFileInfo file(store.fallbackPath(QStringLiteral("session")));
        QVERIFY(file.exists());
        QCOMPARE(int(file.permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(int(QFileInfo(file.absolutePath()).permissions() & 0x0077), 0);

        // Another instance (a later start of the app) reads the same value; another service does not.
        QCOMPARE(await(SecretStore(QStringLiteral("unit")).read(QStringLiteral("session"))), secret);
        QVERIFY(!await(SecretStore(QStringLiteral("other")).read(QStringLiteral("session"))));

        await(store.write(QStringLiteral("session"), QStringLiteral("rotated")));
        QCOMPARE(await(store.read(QStringLiteral("session"))), QStringLiteral("rotated"));
        await(store.remove(QStringLiteral("session")));
        QVERIFY(!QFileInfo::exists(file.filePath()));
        QVERIFY(!await(store.read(QStringLiteral("session"))));
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "secret_store_test.moc"
