#pragma once
// What the app's file dialogs share: where they open and how a chosen file becomes a path. Qt Quick's own
// FileDialog hands the choice back in several forms ("file:///a%20b.png", a URL without a scheme, a bare
// path), so every page goes through localPath() rather than QUrl::toLocalFile().

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class FileChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The local path of a dialog's choice (a QUrl or a text in any of the forms above); a relative name is
    // taken inside `folder`. Empty when the choice is empty or names no local file.
    Q_INVOKABLE static QString localPath(const QVariant &chosen, const QVariant &folder = {});
    // The same as a file: URL, for operations that take one; empty for no choice.
    Q_INVOKABLE static QUrl localUrl(const QVariant &chosen, const QVariant &folder = {});
    // The user's pictures folder (XDG), or the home folder when it does not exist.
    Q_INVOKABLE static QString picturesFolder();
    Q_INVOKABLE static QUrl picturesFolderUrl();
    // A file of this name in the pictures folder, as a URL (the save dialog's suggestion).
    Q_INVOKABLE static QUrl suggestedFile(const QString &fileName);
};

} // namespace veloria
