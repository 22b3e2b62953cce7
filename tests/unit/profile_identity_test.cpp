// The display-name rule: first non-blank of profile username, metadata username, name, full_name, e-mail
// local part; otherwise "Friend".

#include "services/profile_identity.h"

#include <QtTest>

using namespace veloria;

using OptionalText = std::optional<QString>;
using OptionalObject = std::optional<QJsonObject>;

class ProfileIdentityTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows in this table feed displayName one at a time. The expected column gives the trimmed
    // first usable source, or "Friend" when none is usable.
    void displayName_data()
    {
        QTest::addColumn<OptionalText>("email");
        QTest::addColumn<OptionalObject>("metadata");
        QTest::addColumn<OptionalObject>("profile");
        QTest::addColumn<QString>("expected");

        // A disengaged optional is a missing input. This differs from the engaged but blank or
        // empty values in the "blank everything" row, which must also give "Friend".
        const OptionalText noEmail;
        const OptionalObject none;
        const QString email = QStringLiteral("ruth.moab@example.test");
        // Wraps the pairs in an engaged OptionalObject. QJsonObject::insert replaces an existing
        // key, so a repeated key keeps its last value.
        auto object = [](std::initializer_list<std::pair<const char *, QJsonValue>> pairs) {
            QJsonObject json;
            for (const auto &[key, value] : pairs)
                json.insert(QLatin1String(key), value);
            return OptionalObject(json);
        };
        // This metadata carries all three name keys. Rows that fall past the profile therefore
        // show that the metadata username comes before name and full_name.
        const auto allMetadata =
            object({{"username", "meta-user"}, {"name", "Meta Name"}, {"full_name", "Full Name"}});

        QTest::newRow("profile username, trimmed")
            << OptionalText(email) << allMetadata << object({{"username", "  Naomi  "}}) << "Naomi";
        // A whitespace-only username and a JSON null username both count as blank. In each case
        // the rule moves on to the metadata username.
        QTest::newRow("blank profile username falls through")
            << OptionalText(email) << allMetadata << object({{"username", "   "}}) << "meta-user";
        QTest::newRow("null profile username falls through")
            << OptionalText(email) << allMetadata << object({{"username", QJsonValue::Null}}) << "meta-user";
        // With no profile and no metadata username, name wins over full_name and is trimmed.
        QTest::newRow("metadata name before full_name")
            << OptionalText(email) << object({{"name", " Boaz "}, {"full_name", "Boaz of Bethlehem"}}) << none
            << "Boaz";
        QTest::newRow("no profile: full_name before e-mail")
            << OptionalText(email) << object({{"full_name", "Ruth Moab"}}) << none << "Ruth Moab";
        QTest::newRow("only an e-mail: its local part") << OptionalText(email) << none << none << "ruth.moab";
        // With no '@' the whole e-mail is trimmed and used, so " ruth " gives "ruth".
        QTest::newRow("e-mail without @: the whole e-mail")
            << OptionalText(QStringLiteral(" ruth ")) << none << none << "ruth";
        // The local part is only spaces. Trimming leaves nothing, so the rule ends at "Friend".
        QTest::newRow("blank local part")
            << OptionalText(QStringLiteral("  @example.test")) << none << none << "Friend";
        // A JSON number is turned into text rather than skipped: 7 becomes "7".
        QTest::newRow("numbers are converted to text") << noEmail << object({{"username", 7}}) << none << "7";
        // An engaged null QString e-mail, a blank name and an empty profile object still end at
        // the default.
        QTest::newRow("blank everything")
            << OptionalText(QString()) << object({{"name", " "}}) << object({}) << "Friend";
        QTest::newRow("nothing at all") << noEmail << none << none << "Friend";
    }

    void displayName()
    {
        QFETCH(OptionalText, email);
        QFETCH(OptionalObject, metadata);
        QFETCH(OptionalObject, profile);
        QFETCH(QString, expected);
        QCOMPARE(ProfileIdentity::displayName(email, metadata, profile), expected);
    }
};

QTEST_GUILESS_MAIN(ProfileIdentityTest)
#include "profile_identity_test.moc"
