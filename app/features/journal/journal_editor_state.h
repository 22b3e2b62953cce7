#pragma once
// The journal editor: a new entry (its id made once, when the page opens) or an existing one; formatting
// by wrapping the body's selection in markers; save through JournalService.

#include "journal_text.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace veloria {

class JournalEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryId READ entryId NOTIFY opened)
    Q_PROPERTY(bool isNew READ isNew NOTIFY opened)
    Q_PROPERTY(QString heading READ heading NOTIFY opened)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition NOTIFY contentChanged)
    Q_PROPERTY(QString notebook READ notebook WRITE setNotebook NOTIFY notebookChanged)
    Q_PROPERTY(QStringList notebooks READ notebooks NOTIFY notebooksChanged)
    // The loaded names that match what is typed in the notebook field (all of them while it is empty).
    Q_PROPERTY(QStringList notebookChoices READ notebookChoices NOTIFY notebookChoicesChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QString sectionHeading READ sectionHeading NOTIFY sectionHeadingChanged)
    Q_PROPERTY(bool showPreview READ showPreview WRITE setShowPreview NOTIFY showPreviewChanged)
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY previewShownChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit JournalEditorState(QObject *parent = nullptr);

    // Fills the fields from the page's values (each may be absent) and starts loading the notebooks.
    Q_INVOKABLE void open(const QVariant &id, const QVariant &title, const QVariant &content,
                          const QVariant &category, const QVariant &folder);
    Q_INVOKABLE void save();
    // Leaves without a result; refused while saving.
    Q_INVOKABLE void back();
    // The body's selection as the text input reports it; -1 while nothing was ever selected.
    Q_INVOKABLE void setSelection(int start, int end);
    // The notebook field's text after the page's last refresh becomes the section heading.
    Q_INVOKABLE void refreshHeading();
    // The toolbar's actions (and Ctrl+B/I/U): wrap the body's selection in the markers of a
    // JournalFormatAction (by number) or in colour tags.
    Q_INVOKABLE void applyFormat(int action);
    Q_INVOKABLE void applyColor(const QColor &colour);

    QString entryId() const { return id; }
    bool isNew() const { return !givenId; }
    QString heading() const { return givenId ? QStringLiteral("Edit Journal") : QStringLiteral("New Journal"); }
    QString title() const { return titleText; }
    void setTitle(const QString &value);
    QString content() const { return body; }
    void setContent(const QString &value);
    int cursorPosition() const { return cursor; }
    QString notebook() const { return notebookText; }
    void setNotebook(const QString &value);
    QStringList notebooks() const { return notebookNames; }
    QStringList notebookChoices() const;
    QString category() const { return categoryText; }
    void setCategory(const QString &value);
    static QStringList categories();
    QString sectionHeading() const { return categoryText + QStringLiteral(" · ") + headingNotebook; }
    bool showPreview() const { return previewFlag; }
    void setShowPreview(bool value);
    bool previewShown() const { return previewFlag && !body.trimmed().isEmpty(); }
    bool saving() const { return savingFlag; }

signals:
    void opened();
    void titleChanged();
    void contentChanged();
    // The state replaced the body and its cursor (a toolbar edit): the view takes both.
    void bodyReplaced();
    void notebookChanged();
    void notebooksChanged();
    void notebookChoicesChanged();
    void categoryChanged();
    void sectionHeadingChanged();
    void showPreviewChanged();
    void previewShownChanged();
    void savingChanged();
    void message(const QString &text, int durationMs);

private:
    static QString colorName(const QColor &colour);
    void wrapSelection(const QString &open, const QString &close);
    QCoro::Task<void> loadNotebooks();
    QCoro::Task<void> runSave();
    void setSaving(bool value);

    std::optional<QString> givenId;
    QString id;
    QString titleText;
    QString body;
    int cursor = 0;
    int selectionStart = -1;
    int selectionEnd = -1;
    QString notebookText = QStringLiteral("My Notebook");
    QString headingNotebook = notebookText;
    QStringList notebookNames;
    QString categoryText = QStringLiteral("Reflection");
    bool previewFlag = false;
    bool savingFlag = false;
};

} // namespace veloria
