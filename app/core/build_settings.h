#pragma once
// The build settings the app was compiled with, and where its backend is.

#include <QString>
#include <QUrl>

namespace veloria {

struct BackendSettings
{
    QUrl url;        // the backend project, e.g. http://127.0.0.1:54321
    QString anonKey; // its anonymous API key
    QUrl bibleUrl;   // base address of the Bible look-up service
};

namespace BuildSettings {
QString backendUrl(); // "local" or the hosted project's address
QString siteUrl();
QString supportEmail();
QString urlScheme();
} // namespace BuildSettings

// The backend to talk to. With the "local" build setting it comes from the local stack's state file,
// $XDG_DATA_HOME/veloria/stack/client.json; throws NetworkError when that file is missing or unusable.
BackendSettings backendSettings();

// The local stack's state file.
QString localStackClientFile();

} // namespace veloria
