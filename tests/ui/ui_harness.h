#pragma once
// The UI test harness: runs Qt Test cases against the real app (AppWindow) on the display
// scripts/with-display provides, fails a case on any warning or error message (QML or C++), and saves
// screenshots to build/screenshots/ for a person to look at.

#include "app_root/app_window.h"
#include "test_support.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <QtTest>
#include <memory>

namespace veloria::ui {

// Call in initTestCase(): from then on every warning or error is recorded.
void trapMessages();
// Call in cleanup(): fails the case when any warning or error was recorded since the last call.
#define VELORIA_NO_MESSAGES()                                                                                \
    do {                                                                                                     \
        const QStringList messages = veloria::ui::takeMessages();                                            \
        QVERIFY2(messages.isEmpty(), qPrintable("warnings or errors:\n" + messages.join('\n')));             \
    } while (false)
QStringList takeMessages();

// The item with this objectName anywhere in the window, or null.
QQuickItem *findItem(QQuickWindow *window, const QString &objectName);
// The item with this objectName that is on screen, or null: pages below the one in view keep their items
// (hidden) under the same names.
QQuickItem *findShown(QQuickWindow *window, const QString &objectName);
// Visible on screen: itself and every ancestor visible with some opacity.
bool isShown(const QQuickItem *item);
// Whether the item with this objectName exists and is shown.
bool shown(QQuickWindow *window, const QString &objectName);
// The "text" of the item with this objectName, or "<missing name>".
QString textOf(QQuickWindow *window, const QString &objectName);
// One page of the app in its own window, resized, exposed and active.
std::unique_ptr<AppWindow> openPage(const QString &page, const QVariantMap &properties = {},
                                    QSize size = {1280, 820});
// The app's light or dark theme, applied at once (no colour animation).
void setDark(bool dark);

// The data rows of a case run in both themes: a bool column "dark", rows "light" and "dark".
void addThemeRows();
// What a user does, as events into the real window (QTest through QQuickWindow). New UI tests press what a
// user presses with these; a test that sets a page's state or calls its operation instead says why.
//
// A mouse click (press and release) at the item's centre.
void click(QQuickWindow *window, QQuickItem *item);
// The same for the item with this objectName once it is on screen; false when it never showed.
bool click(QQuickWindow *window, const QString &objectName, int timeoutMs = 8000);
// A click at a point of the item (its own coordinates), e.g. an entry of a list or a spot beside a field.
void clickAt(QQuickWindow *window, QQuickItem *item, QPointF point);
// A double click at the item's centre: two presses as quick as a user's, without spinning the event loop
// in between, so a handler that forgets to ignore the second press is seen.
void doubleClick(QQuickWindow *window, QQuickItem *item);
// Key presses into the window (to the item with active focus, or to shortcuts).
void pressKey(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key sequence such as QKeySequence::Refresh, "Ctrl+N" or "Esc": each of its keys pressed in turn.
void pressKeys(QQuickWindow *window, const QKeySequence &sequence);
// Types the text (any characters) into the focused item, key by key.
void typeText(QQuickWindow *window, const QString &text);
// Mouse-wheel turns over the item's centre; positive steps scroll up (away from the user).
void wheel(QQuickWindow *window, QQuickItem *item, int steps);
// The item once it is on screen, or null after the timeout.
QQuickItem *waitForItem(QQuickWindow *window, const QString &objectName, int timeoutMs = 8000);
// Clicks once the page transition that brought the item has ended (a busy StackView takes no input).
void clickWhenSettled(QQuickWindow *window, QQuickItem *item);

// Wheels the scrolling view the item sits in until the whole item is in view, as a user does before a press.
bool scrollIntoView(QQuickWindow *window, QQuickItem *item);
// Clicks the field and types the text key by key; false when the field never showed or took no focus.
// Any characters (emoji and markup included).
bool typeInto(QQuickWindow *window, const QString &objectName, const QString &text);
// A new account's first-run journey (companions, all goals, rhythm) with its defaults; false when a step
// never showed.
bool walkFirstRunJourney(QQuickWindow *window);
// The signed-in shell on its Home tab, its page transitions over.
bool showsShellOnHome(QQuickWindow *window);
// Renders the window now.
QImage grab(QQuickWindow *window);
// Saves the window as build/screenshots/<name>.png; returns the image.
QImage screenshot(QQuickWindow *window, const QString &name);
// Channel-wise distance of two colours.
int colorDistance(const QColor &a, const QColor &b);
// The desktop's appearance as the platform palette tells it.
void setSystemDark(bool dark);
// Writes the local stack's client.json into the test's data folder (or removes it with an empty object).
void writeClientFile(const QByteArray &json);

// Signs the user in on the app's own client, whose session every page uses.
void signIn(const test::TestUser &user);

// Sets up the process (its own data folder, the stack's client.json when VELORIA_STACK_DIR is set), creates
// the application as main does and runs the test object.
int run(int argc, char *argv[], const std::function<int(int, char **)> &exec);

} // namespace veloria::ui

#define VELORIA_UI_TEST_MAIN(TestClass)                                                                      \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        return veloria::ui::run(argc, argv, [](int argc, char **argv) {                                      \
            TestClass test;                                                                                  \
            return QTest::qExec(&test, argc, argv);                                                          \
        });                                                                                                  \
    }
