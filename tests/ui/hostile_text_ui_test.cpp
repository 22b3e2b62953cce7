// Text from users is shown as text. A name full of markup, an <img> pointing at a trap server on this
// machine among it, is shown literally on the pages that show it, and nothing ever asks the trap for the
// image. Sections add the pages and fields they show.
#include "ui_harness.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "task_wait.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QTcpServer>

using namespace veloria;
using veloria::test::await;

class HostileTextUiTest : public QObject
{
    Q_OBJECT

    QTcpServer trap;
    int fetches = 0;
    QString hostile;

private slots:
    void initTestCase()
    {
        ui::trapMessages();
        if (qEnvironmentVariableIsEmpty("VELORIA_STACK_DIR"))
            QSKIP("needs the local stack fixture");
        QVERIFY(trap.listen(QHostAddress::LocalHost, 0));
        connect(&trap, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = trap.nextPendingConnection()) {
                ++fetches;
                socket->deleteLater();
            }
        });
        hostile = QString("<img src=\"http://127.0.0.1:%1/u.png\"><b>Anna</b> <font size=7>big</font> &amp;")
                      .arg(trap.serverPort());
        await(BackendClient::instance().initialize());
        const auto user = test::signUpUser(test::randomEmail());
        const auto made =
            test::request("POST", "/rest/v1/profiles", test::jsonHeaders(user.accessToken),
                          QJsonDocument(QJsonObject{{"id", user.id}, {"username", hostile}}).toJson());
        QCOMPARE(made.status, 201);
        await(BackendClient::instance().auth().signInWithPassword(user.email, "correct horse 1"));
    }

    void cleanup() { VELORIA_NO_MESSAGES(); }

    void homeGreetingShowsTheNameLiterally()
    {
        auto app = ui::openPage("HomeScreen");
        QQuickWindow *window = app->window();
        QQuickItem *header = ui::waitForItem(window, "headerLine", 15000);
        QVERIFY(header);
        QTRY_VERIFY_WITH_TIMEOUT(header->property("text").toString().contains(hostile), 15000);
        QCOMPARE(header->property("textFormat").toInt(), int(Qt::PlainText));
        QTest::qWait(500);
        ui::screenshot(window, "hostile-home");
        QCOMPARE(fetches, 0);
    }
};

VELORIA_UI_TEST_MAIN(HostileTextUiTest)
#include "hostile_text_ui_test.moc"
