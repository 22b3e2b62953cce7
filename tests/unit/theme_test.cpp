/*
 * Tests for the theme. They check how the stored "theme_mode" preference is read, and that
 * ThemeSwitcher only reaches a live VeloriaAppState, which loads and stores the mode. They also
 * check that a failed store write leaves the shown theme alone, that System mode follows the
 * application palette, that colour changes animate, text contrast, and how bundled fonts resolve.
 * PreferenceStore and VeloriaTheme are singletons that persist between tests, so init resets the
 * stored mode, the palette, the mode and the animation before each test.
 */
#include "app_root/veloria_app_state.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "core/theme/fonts.h"
#include "core/theme/theme_switcher.h"
#include "core/theme/veloria_theme.h"
#include "core/theme/veloria_theme_helpers.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace veloria;

namespace {

// This is sRGB relative luminance. Each channel is linearised (values up to 0.03928 are divided by
// 12.92, larger ones use the 2.4-power curve), then the channels are weighted and summed, so white
// gives 1 and black 0.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Lighter over darker, each plus 0.05, gives a ratio from 1 for equal colours to 21 for white on
// black: 1.05 / 0.05.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Only the Window colour is changed, and the System-mode test shows this alone flips isDark.
// processEvents delivers the palette change before the caller checks.
void setSystemDark(bool dark)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(0x202020) : QColor(0xEFEFEF));
    QGuiApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

} // namespace

class ThemeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::load(); }

    void init()
    {
        // The key is removed rather than set, so tests start from a missing preference.
        PreferenceStore::instance().remove("theme_mode");
        setSystemDark(false);
        VeloriaTheme::instance()->setMode(ThemeMode::System);
        // Finishing the animation puts the colours at their end values, so a later colour check
        // does not catch a transition from the previous test.
        VeloriaTheme::instance()->finishAnimation();
    }

    void storedModeReads_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>": key missing; "<bool>": stored with another type
        QTest::addColumn<QString>("mode");
        QTest::newRow("dark") << "dark"
                              << "dark";
        QTest::newRow("light") << "light"
                               << "light";
        QTest::newRow("system") << "system"
                                << "system";
        // Only the exact lowercase names match. A capitalised word, an unknown word, an empty
        // text, a missing key or a boolean all read as system.
        QTest::newRow("capitalised") << "Dark"
                                     << "system";
        QTest::newRow("unknown word") << "sepia"
                                      << "system";
        QTest::newRow("empty") << ""
                               << "system";
        QTest::newRow("missing") << "<none>"
                                 << "system";
        QTest::newRow("not a text") << "<bool>"
                                    << "system";
    }

    void storedModeReads()
    {
        QFETCH(QString, stored);
        QFETCH(QString, mode);
        if (stored == "<bool>")
            PreferenceStore::instance().setBool("theme_mode", true);
        else if (stored != "<none>")
            PreferenceStore::instance().setString("theme_mode", stored);
        QCOMPARE(themeModeName(ThemeService::getTheme()), mode);
    }

    void appRootLoadsStoredModeAndStoresChanges()
    {
        ThemeSwitcher::changeTheme(ThemeMode::Dark); // no app root yet: nothing happens
        // Without a root, the switcher neither stores the mode nor shows it.
        QVERIFY(!PreferenceStore::instance().contains("theme_mode"));
        QVERIFY(!VeloriaTheme::instance()->isDark());

        PreferenceStore::instance().setString("theme_mode", "dark");
        {
            VeloriaAppState root;
            // themeHandle points at the root for as long as the root exists, which is how
            // ThemeSwitcher finds it.
            QCOMPARE(VeloriaAppState::themeHandle(), &root);
            QCOMPARE(root.themeModeName(), QString("dark"));
            QVERIFY(VeloriaTheme::instance()->isDark());
            QVERIFY(VeloriaThemeHelpers::instance()->isDark());

            // Through the root, the switcher both stores "light" and shows it.
            ThemeSwitcher::changeTheme(ThemeMode::Light);
            QCOMPARE(PreferenceStore::instance().getString("theme_mode"), QString("light"));
            QCOMPARE(root.themeModeName(), QString("light"));
            QVERIFY(!VeloriaTheme::instance()->isDark());
        }
        QVERIFY(!VeloriaAppState::themeHandle()); // a root that is gone is never reached
        ThemeSwitcher::changeTheme(ThemeMode::Dark);
        // Once the root is gone the stored value stays "light".
        QCOMPARE(PreferenceStore::instance().getString("theme_mode"), QString("light"));
    }

    void changeIsShownOnlyOnceStored()
    {
        VeloriaAppState root;
        QVERIFY(!VeloriaTheme::instance()->isDark());
        // Another writer holds the store: the write fails after the store's busy wait.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
        other.setDatabaseName(PreferenceStore::instance().path());
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // The exclusive transaction keeps the lock, so the preference store's write cannot
        // complete.
        QVERIFY(hold.exec("BEGIN EXCLUSIVE"));

        // The throw comes before any visible change. The mode name and isDark stay as they were,
        // so a change is shown only after it is stored.
        QVERIFY_THROWS_EXCEPTION(VeloriaError, root.changeTheme(ThemeMode::Dark));
        QCOMPARE(root.themeModeName(), QString("system"));
        QVERIFY(!VeloriaTheme::instance()->isDark());
        ThemeSwitcher::changeTheme(ThemeMode::Dark); // nobody waits: the failure is only logged
        QVERIFY(!VeloriaTheme::instance()->isDark());

        // Teardown order matters: commit, drop the query, close, release this copy of the handle,
        // then removeDatabase. Qt warns when removeDatabase runs while a handle or query on that
        // connection is still alive.
        QVERIFY(hold.exec("COMMIT"));
        hold = QSqlQuery();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        // With the lock released the same call stores and shows Dark.
        root.changeTheme(ThemeMode::Dark);
        QVERIFY(VeloriaTheme::instance()->isDark());
        QCOMPARE(ThemeService::getTheme(), ThemeMode::Dark);
    }

    void systemModeFollowsTheDesktopWhileRunning()
    {
        auto *theme = VeloriaTheme::instance();
        QVERIFY(!theme->isDark());
        setSystemDark(true);
        // isDark follows the palette at once, while the colours follow over the animation.
        QVERIFY(theme->isDark());
        // Colours move over the 200 ms animation and settle on the dark values.
        QTRY_COMPARE_WITH_TIMEOUT(theme->background(), QColor(0xFF111010), 1000);
        QCOMPARE(VeloriaThemeHelpers::instance()->veloriaTitleColor(), QColor(0xFFFFF8F2));

        theme->setMode(ThemeMode::Light); // an explicit mode ignores the desktop
        // The palette is switched to dark again while the mode is Light.
        setSystemDark(true);
        QVERIFY(!theme->isDark());
        theme->setMode(ThemeMode::System);
        // Going back to System picks up the palette that is already dark, without a new palette
        // change.
        QVERIFY(theme->isDark());
        setSystemDark(false);
        QVERIFY(!theme->isDark());
    }

    void colourChangeIsAnimated()
    {
        auto *theme = VeloriaTheme::instance();
        QElapsedTimer timer;
        timer.start();
        theme->setMode(ThemeMode::Dark);
        // Dark at once, but the colours start where they were and take the animation's time to arrive.
        QVERIFY(theme->isDark());
        // darkness runs from 0 to 1 over the animation, so right after the switch it is still at
        // the light end.
        QCOMPARE(theme->darkness(), 0.0);
        QCOMPARE(theme->background(), QColor(0xFFF8F5F2));
        QTRY_COMPARE_WITH_TIMEOUT(theme->darkness(), 1.0, 2000);
        // The check accepts 150 ms rather than the full 200 ms, and the failure message prints the
        // elapsed time.
        QVERIFY2(timer.elapsed() >= 150, qPrintable(QString::number(timer.elapsed())));
    }

    void mutedTextStaysReadableOnSoftCards()
    {
        for (bool dark : {false, true}) {
            const PaletteRole &muted = Palette::veloriaMutedText, &card = Palette::veloriaSoftCard;
            // Each PaletteRole has a light and a dark colour, and the muted text must reach 4.5:1
            // on the soft card in both themes.
            const double ratio = dark ? contrast(muted.dark, card.dark) : contrast(muted.light, card.light);
            QVERIFY2(ratio >= 4.5, qPrintable(QString("dark=%1 ratio=%2").arg(dark).arg(ratio)));
        }
        // Text styles on the page background, both themes.
        for (const ThemeData &data : {VeloriaTheme::lightTheme(), VeloriaTheme::darkTheme()})
            QVERIFY(contrast(data.textTheme.bodyMedium.color, data.background) >= 7);
    }

    void bundledFamiliesAndWeightsResolve_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("registered");
        // registered is the family name the font database reports for that weight. Cormorant 600
        // and Plus Jakarta 500 appear under their own family names, while Plus Jakarta 700 appears
        // under the plain family.
        QTest::newRow("display") << Fonts::cormorant << 600 << "Cormorant SemiBold";
        QTest::newRow("serif regular") << Fonts::cormorant << 400 << "Cormorant";
        QTest::newRow("title") << Fonts::plusJakarta << 700 << "Plus Jakarta Sans";
        QTest::newRow("body") << Fonts::plusJakarta << 400 << "Plus Jakarta Sans";
        QTest::newRow("medium") << Fonts::plusJakarta << 500 << "Plus Jakarta Sans Medium";
    }

    void bundledFamiliesAndWeightsResolve()
    {
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(QString, registered);
        if (!Fonts::available(family, weight))
            QSKIP("font packages not installed (scripts/setup)");
        // QFontInfo describes the font that was actually matched, so these checks test the match
        // and not the request.
        const QFontInfo info(Fonts::font(family, weight, 20));
        QCOMPARE(info.family(), registered);
        QCOMPARE(info.weight(), weight);
    }
};

// Unlike the guiless tests, this one needs a GUI application for the palette and fonts.
QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
