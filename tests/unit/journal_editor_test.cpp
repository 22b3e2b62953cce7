// The journal editor's fields and formatting without a backend: wrapping the body's selection, the colour
// names, the defaults of a new page and a save with nothing written.
#include "journal_editor_state.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veloria;

// JournalEditorTest drives JournalEditorState on its own. It opens pages with plain values and
// watches its signals, with no storage behind it.
class JournalEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Action numbers 0 to 3 wrap with **, *, __ and ==. A selection given backwards is put in
    // order, and one that runs past the end is clamped: 1..99 on "abc" becomes 1..3, giving
    // "a**bc**". With a selection, the cursor ends after the closing marker: 3 + 1 + 5 + 1 = 10
    // for the italic row. With no selection or a collapsed one, it sits between the markers:
    // "Amen" gives 4 + 2 = 6. Wrapping does not toggle, so bold on "**a**" adds a second pair. Two
    // swatch colours become names, and any other colour is written as black.
    void wrapSelection_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("start"); // -1: nothing ever selected
        QTest::addColumn<int>("end");
        QTest::addColumn<QVariant>("tool"); // a format action number or a colour
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursor");
        QTest::newRow("bold without a selection") << "Amen" << -1 << -1 << QVariant(0) << "Amen****" << 6;
        QTest::newRow("italic on a word") << "by grace alone" << 3 << 8 << QVariant(1) << "by *grace* alone" << 10;
        QTest::newRow("selection given backwards") << "by grace alone" << 8 << 3 << QVariant(2)
                                                   << "by __grace__ alone" << 12;
        QTest::newRow("highlight at a collapsed cursor") << "ab" << 1 << 1 << QVariant(3) << "a====b" << 3;
        QTest::newRow("bold again wraps again") << "**a**" << 0 << 5 << QVariant(0) << "****a****" << 9;
        QTest::newRow("yellow swatch") << "sun" << 0 << 3 << QVariant(QColor::fromRgba(0xFFFBC02D))
                                       << "[yellow]sun[/yellow]" << 20;
        QTest::newRow("purple swatch") << "x" << 0 << 1 << QVariant(QColor::fromRgba(0xFF9C27B0))
                                       << "[purple]x[/purple]" << 18;
        QTest::newRow("any other colour is black") << "x" << -1 << -1 << QVariant(QColor::fromRgba(0xFFFFA000))
                                                   << "x[black][/black]" << 8;
        QTest::newRow("selection past the end") << "abc" << 1 << 99 << QVariant(0) << "a**bc**" << 7;
    }

    // setSelection is called only when the row gives one, so the -1 rows test the state left right
    // after open. The spy is created after open, so it counts only the single bodyReplaced from
    // the format or colour.
    void wrapSelection()
    {
        QFETCH(QString, body);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QVariant, tool);
        QFETCH(QString, result);
        QFETCH(int, cursor);
        JournalEditorState editor;
        editor.open({}, {}, body, {}, {});
        if (start >= 0 || end >= 0)
            editor.setSelection(start, end);
        QSignalSpy replaced(&editor, &JournalEditorState::bodyReplaced);
        if (tool.typeId() == QMetaType::QColor)
            editor.applyColor(tool.value<QColor>());
        else
            editor.applyFormat(tool.toInt());
        QCOMPARE(editor.content(), result);
        QCOMPARE(editor.cursorPosition(), cursor);
        QCOMPARE(replaced.count(), 1);
    }

    // No id gives "New Journal" and an id gives "Edit Journal". A category the editor does not
    // know shows as Reflection. An invalid folder becomes "My Notebook", but an empty-string
    // folder stays empty.
    void openingFillsTheFields_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QVariant>("folder");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("shownCategory");
        QTest::addColumn<QString>("notebook");
        QTest::newRow("new, no folder") << QVariant() << QVariant() << QVariant() << "New Journal" << "Reflection"
                                        << "My Notebook";
        QTest::newRow("unknown category") << QVariant() << QVariant("Faith") << QVariant("Psalms") << "New Journal"
                                          << "Reflection" << "Psalms";
        QTest::newRow("edit") << QVariant("4f1c") << QVariant("Gratitude") << QVariant("") << "Edit Journal"
                              << "Gratitude" << "";
    }

    // entryId is read before open because the editor makes an id when it is constructed. A new
    // page keeps that id, while editing replaces it with the given one. sectionHeading joins the
    // category and notebook with " · ".
    void openingFillsTheFields()
    {
        QFETCH(QVariant, id);
        QFETCH(QVariant, category);
        QFETCH(QVariant, folder);
        QFETCH(QString, heading);
        QFETCH(QString, shownCategory);
        QFETCH(QString, notebook);
        JournalEditorState editor;
        const QString madeId = editor.entryId();
        editor.open(id, "t", "c", category, folder);
        QCOMPARE(editor.heading(), heading);
        QCOMPARE(editor.category(), shownCategory);
        QCOMPARE(editor.notebook(), notebook);
        QCOMPARE(editor.sectionHeading(), shownCategory + " · " + notebook);
        // A new entry keeps the id made when the page opened.
        QCOMPARE(editor.entryId(), id.isValid() ? id.toString() : madeId);
        // The id made on construction must parse as a random (version 4) UUID.
        QCOMPARE(QUuid::fromString(madeId).version(), QUuid::Random);
    }

    // The preview is shown only when its flag is set and the body is not blank, so setting the
    // content alone turns it on. setNotebook cuts a longer name to 60 characters.
    void previewFollowsTheBody()
    {
        JournalEditorState editor;
        editor.open({}, {}, "   ", {}, {});
        editor.setShowPreview(true);
        QVERIFY(!editor.previewShown()); // a blank body shows no preview
        editor.setContent("Amen");
        QVERIFY(editor.previewShown());
        editor.setNotebook(QString(70, 'n'));
        QCOMPARE(editor.notebook().size(), 60);
    }

    // A title and body made only of spaces and newlines make save return early. It neither enters
    // the saving state nor sends any message.
    void nothingWrittenSavesNothing()
    {
        JournalEditorState editor;
        editor.open({}, "  ", " \n ", {}, {});
        QSignalSpy saving(&editor, &JournalEditorState::savingChanged);
        QSignalSpy messages(&editor, &JournalEditorState::message);
        editor.save();
        QCOMPARE(saving.count(), 0);
        QCOMPARE(messages.count(), 0);
    }
};

QTEST_GUILESS_MAIN(JournalEditorTest)
#include "journal_editor_test.moc"
