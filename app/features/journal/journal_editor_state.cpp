/*
 * Backs the journal editor page. open() fills the title, body, category and notebook from
 * navigation arguments, the setters emit only on a real change, and wrapSelection puts format or
 * colour markers around the current selection. save() writes through JournalService, then closes
 * the page with true. A fresh id is made at construction and replaced by a given entry id, and the
 * presence of that given id decides between update and create. Notebook names load in the
 * background only to offer choices. The section heading's notebook, headingNotebook, follows the
 * typed notebook name only when the body, preview or category changes.
 */
#include "journal_editor_state.h"
#include "core/text_limit.h"

#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "services/journal_service.h"
#include "services/notebook_service.h"

#include <QDebug>

namespace veloria {

namespace {
constexpr int notebookNameLimit = 60;
constexpr int messageMs = 4000;

// Invalid and null variants count as absent, so a null or undefined argument falls back to its
// default.
std::optional<QString> textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}
} // namespace

// A new id is made up front so that a new entry has one to save under.
JournalEditorState::JournalEditorState(QObject *parent) : QObject(parent), id(JournalService::newId()) {}

QStringList JournalEditorState::categories()
{
    return {QStringLiteral("Reflection"), QStringLiteral("Prayer"), QStringLiteral("Gratitude"),
            QStringLiteral("Study")};
}

void JournalEditorState::open(const QVariant &givenEntryId, const QVariant &title, const QVariant &content,
                              const QVariant &category, const QVariant &folder)
{
    givenId = textOf(givenEntryId);
    if (givenId)
        id = *givenId;
    titleText = textOf(title).value_or(QString());
    body = textOf(content).value_or(QString());
    // The cursor starts at the end of the body.
    cursor = int(body.size());
    const QString given = textOf(category).value_or(QString());
    // A category outside the fixed list becomes "Reflection".
    categoryText = categories().contains(given) ? given : QStringLiteral("Reflection");
    // A missing folder means "My Notebook", and any name is cut to 60 characters.
    notebookText = cutToCharacters(textOf(folder).value_or(QStringLiteral("My Notebook")), notebookNameLimit);
    headingNotebook = notebookText;
    emit opened();
    emit titleChanged();
    emit contentChanged();
    emit bodyReplaced();
    emit categoryChanged();
    emit notebookChanged();
    emit sectionHeadingChanged();
    emit previewShownChanged();
    // The coroutine is started without being awaited; a failure leaves notebookNames as it was.
    loadNotebooks();
}

QCoro::Task<void> JournalEditorState::loadNotebooks()
{
    StillShown shown(this);
    try {
        QStringList names = co_await NotebookService::load();
        if (!shown)
            co_return;
        notebookNames = std::move(names);
        emit notebooksChanged();
        emit notebookChoicesChanged();
    } catch (const std::exception &) {
        // Typing a notebook name still works without the list.
    }
}

void JournalEditorState::setTitle(const QString &value)
{
    if (value == titleText)
        return;
    titleText = value;
    emit titleChanged();
}

void JournalEditorState::setContent(const QString &value)
{
    if (value == body)
        return;
    const bool wasShown = previewShown();
    body = value;
    // The cursor is clamped so it never points past a shorter body.
    cursor = std::min(cursor, int(body.size()));
    emit contentChanged();
    // Editing the body lets the heading catch up with a notebook name typed since the last update.
    refreshHeading();
    if (wasShown != previewShown())
        emit previewShownChanged();
}

void JournalEditorState::setNotebook(const QString &value)
{
    const QString cut = cutToCharacters(value, notebookNameLimit);
    if (cut == notebookText)
        return;
    notebookText = cut;
    emit notebookChanged();
    emit notebookChoicesChanged();
}

QStringList JournalEditorState::notebookChoices() const
{
    const QString typed = notebookText.trimmed();
    // A name already chosen (the default one included) is no search: every notebook is offered.
    if (typed.isEmpty() || typed == QLatin1String("My Notebook") || notebookNames.contains(typed))
        return notebookNames;
    QStringList matching;
    for (const QString &name : notebookNames)
        if (name.contains(typed, Qt::CaseInsensitive))
            matching.append(name);
    return matching;
}

void JournalEditorState::refreshHeading()
{
    if (headingNotebook == notebookText)
        return;
    headingNotebook = notebookText;
    emit sectionHeadingChanged();
}

void JournalEditorState::setCategory(const QString &value)
{
    if (value == categoryText || !categories().contains(value))
        return;
    categoryText = value;
    emit categoryChanged();
    // A category change always re-emits the heading, even when the notebook is unchanged.
    headingNotebook = notebookText;
    emit sectionHeadingChanged();
}

void JournalEditorState::setShowPreview(bool value)
{
    if (value == previewFlag)
        return;
    const bool wasShown = previewShown();
    previewFlag = value;
    emit showPreviewChanged();
    refreshHeading();
    if (wasShown != previewShown())
        emit previewShownChanged();
}

void JournalEditorState::setSelection(int start, int end)
{
    // Stores a reversed selection in start-to-end order.
    selectionStart = std::min(start, end);
    selectionEnd = std::max(start, end);
}

void JournalEditorState::setSaving(bool value)
{
    if (value == savingFlag)
        return;
    savingFlag = value;
    emit savingChanged();
}

void JournalEditorState::applyFormat(int action)
{
    // The same marker opens and closes the format.
    wrapSelection(journalMarker(JournalFormatAction(action)), journalMarker(JournalFormatAction(action)));
}

void JournalEditorState::applyColor(const QColor &colour)
{
    const QString name = colorName(colour);
    wrapSelection(QLatin1Char('[') + name + QLatin1Char(']'), QStringLiteral("[/") + name + QLatin1Char(']'));
}

QString JournalEditorState::colorName(const QColor &colour)
{
    // Colours are compared by exact ARGB value, so any other colour or alpha is named "black".
    static const std::array<std::pair<QRgb, const char *>, 6> menu{{{0xFFF44336, "red"},
                                                                    {0xFFFF9800, "orange"},
                                                                    {0xFFFBC02D, "yellow"},
                                                                    {0xFF4CAF50, "green"},
                                                                    {0xFF2196F3, "blue"},
                                                                    {0xFF9C27B0, "purple"}}};
    for (const auto &[rgba, name] : menu)
        if (colour.rgba() == rgba)
            return QString::fromLatin1(name);
    return QStringLiteral("black");
}

void JournalEditorState::wrapSelection(const QString &open, const QString &close)
{
    const int length = int(body.size());
    // A negative start means the end of the body, and a negative end means an empty selection at
    // start; both are clamped into the body.
    int start = selectionStart < 0 ? length : std::min(selectionStart, length);
    int end = selectionEnd < 0 ? start : std::clamp(selectionEnd, start, length);
    const QString selected = body.mid(start, end - start);
    const bool wasShown = previewShown();
    body.replace(start, end - start, open + selected + close);
    // For example, body "abc" with selection 1 to 2 and the markers "[red]" and "[/red]" becomes
    // "a[red]b[/red]c", and the cursor is 1+5+1+6 = 13, just before "c". With an empty selection
    // the cursor lands between the two markers.
    cursor = selected.isEmpty() ? start + int(open.size())
                                : start + int(open.size() + selected.size() + close.size());
    selectionStart = selectionEnd = cursor;
    emit contentChanged();
    // bodyReplaced is emitted here and in open(), but not by setContent.
    emit bodyReplaced();
    refreshHeading();
    if (wasShown != previewShown())
        emit previewShownChanged();
}

void JournalEditorState::save()
{
    if (savingFlag)
        return;
    // Nothing is saved when both the title and the body are blank.
    if (titleText.trimmed().isEmpty() && body.trimmed().isEmpty())
        return;
    runSave();
}

QCoro::Task<void> JournalEditorState::runSave()
{
    StillShown shown(this);
    setSaving(true);
    // Arguments are plain locals: g++ 12 can destroy temporaries of a co_await expression twice.
    const QString folder =
        notebookText.trimmed().isEmpty() ? QStringLiteral("My Notebook") : notebookText.trimmed();
    const QString title = titleText.trimmed();
    const QString text = body.trimmed();
    const QString category = categoryText;
    // The update path is used only when open() received an entry id.
    const QString entry = givenId.value_or(id);
    const bool editing = givenId.has_value();
    try {
        if (editing)
            co_await JournalService::updateJournal(entry, title, text, category, folder);
        else
            co_await JournalService::createJournal(entry, title, text, category, folder);
        if (!shown)
            co_return;
        setSaving(false);
        // Closes the page with true to report a stored entry.
        Navigator::instance()->pop(true);
        co_return;
    } catch (const std::exception &failure) {
        if (!shown)
            co_return;
        qDebug().noquote() << "JOURNAL SAVE ERROR: " + errorText(failure);
        emit message(JournalService::saveError(failure), messageMs);
    }
    // This is reached only after a caught failure, and clearing the flag lets the user try again.
    setSaving(false);
}

void JournalEditorState::back()
{
    // Going back is ignored while a save is running.
    if (!savingFlag)
        Navigator::instance()->pop();
}

} // namespace veloria
