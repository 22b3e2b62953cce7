/*
 * Turns whatever a file dialog or typed text hands back into a cleaned absolute local path, and
 * supplies the pictures folder the dialogs start in. localPath() handles the input in stages:
 * file: URLs are unwrapped, other schemes are rejected, stray percent-encoding is decoded, "~/" is
 * expanded, and a relative name is resolved against a folder. localUrl(), picturesFolderUrl() and
 * suggestedFile() wrap that path or folder as file: URLs.
 */
#include "widgets/file_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veloria {

namespace {

QString textOf(const QVariant &value)
{
    // A QUrl value is unwrapped here, so a local file: URL never reaches the string checks below
    // in encoded form.
    if (value.metaType().id() == QMetaType::QUrl) {
        const QUrl url = value.toUrl();
        return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::PreferLocalFile);
    }
    return value.toString();
}

} // namespace

QString FileChoice::localPath(const QVariant &chosen, const QVariant &folder)
{
    QString text = textOf(chosen).trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1String("file:"))) {
        const QUrl url(text);
        if (url.isLocalFile())
            text = url.toLocalFile();
        else
            text = QUrl::fromPercentEncoding(text.mid(5).toUtf8()); // "file:relative" or "file:/x" oddities
    } else if (text.contains(QLatin1String("://"))) {
        return {}; // another scheme: nothing on this machine
    } else if (text.contains(QLatin1Char('%'))) {
        // A scheme-less URL still percent-encoded; a real name with '%' survives when it exists as typed.
        const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
        // Decoded only when the text as typed does not exist relative to the working directory;
        // "a%20b.png" becomes "a b.png" unless a file named "a%20b.png" exists.
        if (!QFileInfo::exists(text) && decoded != text)
            text = decoded;
    }
    if (text.startsWith(QLatin1String("~/")))
        text = QDir::homePath() + text.mid(1);
    if (QDir::isRelativePath(text)) {
        // The folder goes through the same conversion, and a folder that names no local file falls
        // back to the pictures folder; the nested call has no folder, so the recursion stops
        // there.
        const QString base = folder.isValid() ? localPath(folder) : QString();
        text = QDir(base.isEmpty() ? picturesFolder() : base).filePath(text);
    }
    // Removes "." and ".." steps: "/home/u/Pictures/../x.png" becomes "/home/u/x.png".
    return QDir::cleanPath(text);
}

QUrl FileChoice::localUrl(const QVariant &chosen, const QVariant &folder)
{
    const QString path = localPath(chosen, folder);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString FileChoice::picturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // An empty or missing pictures location falls back to the home folder.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QUrl FileChoice::picturesFolderUrl()
{
    return QUrl::fromLocalFile(picturesFolder());
}

QUrl FileChoice::suggestedFile(const QString &fileName)
{
    return QUrl::fromLocalFile(QDir(picturesFolder()).filePath(fileName));
}

} // namespace veloria
