#pragma once
// The settings page's actions: theme, the pages it opens, external addresses and logout.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

namespace veloria {

class SettingsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(QString websiteSubtitle READ websiteSubtitle CONSTANT)
    Q_PROPERTY(QString bibleTranslation READ bibleTranslation NOTIFY bibleTranslationChanged)

public:
    explicit SettingsScreenState(QObject *parent = nullptr);

    QString supportEmail() const;
    // "Open " + the site's host name.
    QString websiteSubtitle() const;

    // mode: "light", "dark" or "system". Stored first; a failed store leaves the shown mode as it is.
    Q_INVOKABLE void changeTheme(const QString &mode);

    // "kjv" or "web": the translation verse look-ups ask for, kept on this device.
    QString bibleTranslation() const;
    Q_INVOKABLE void changeBibleTranslation(const QString &id);

    // Opens the profile editor with the stored row; with no row (or a failed read) nothing happens.
    Q_INVOKABLE void editProfile() { runEditProfile(); }
    QCoro::Task<void> runEditProfile();
    Q_INVOKABLE void openReminders();
    Q_INVOKABLE void openCommunityGuide();
    Q_INVOKABLE void openFeedback();

    // External addresses, opened without waiting; nothing is shown when they cannot be opened.
    Q_INVOKABLE void openShop();
    Q_INVOKABLE void openDonate();
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void openAccountDeletion();

    // Signs out, then the sign-in page becomes the only page. A failed sign-out stays here.
    Q_INVOKABLE void logout() { runLogout(); }
    QCoro::Task<void> runLogout();

    // The site base address with path appended ("" for the site itself).
    static QString siteAddress(const QString &path = {});
    // How external addresses open; the desktop's URL handler unless replaced (tests record them instead).
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

signals:
    void bibleTranslationChanged();

private:
    static void launchExternalUrl(const QString &address);
};

} // namespace veloria
