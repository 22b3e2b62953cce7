#pragma once
// The signed-in user's named notebooks in the backend table journal_notebooks. "My Notebook" is the default
// and has no row. Every successful write raises JournalService::changes.

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace veloria {

class NotebookService
{
public:
    // Names, Z before A.
    static QCoro::Task<QStringList> load();
    // The backend refuses a duplicate name.
    static QCoro::Task<void> create(QString name);
    // Fails when the user has no notebook of the old name.
    static QCoro::Task<void> rename(QString oldName, QString newName);
    // The backend refuses a notebook that still holds entries.
    static QCoro::Task<void> deleteEmpty(QString name);

private:
    // The signed-in user's id; throws before any request when nobody is signed in.
    static QString owner();
};

} // namespace veloria
