#pragma once
// The app root: owns the theme mode for as long as the app runs and is the app-wide theme handle through
// which ThemeSwitcher reaches it.

#include "core/theme/theme_service.h"
#include "features/auth/account_links.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace veloria {

class VeloriaAppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString themeMode READ themeModeName NOTIFY themeModeChanged)

public:
    // The page the app root opens with.
    static inline const QString homePage = QStringLiteral("SplashScreen");

    explicit VeloriaAppState(QObject *parent = nullptr);

    // The first app root, or none before it exists (or after it is gone).
    static VeloriaAppState *themeHandle();

    ThemeMode themeMode() const { return themeMode_; }
    QString themeModeName() const { return veloria::themeModeName(themeMode_); }

    // Reads the stored mode and applies it.
    void loadTheme();
    // Stores the mode, then applies it; when storing throws, nothing changes and the error propagates.
    void changeTheme(ThemeMode mode);

signals:
    void themeModeChanged();

private:
    void apply(ThemeMode mode);

    ThemeMode themeMode_ = ThemeMode::System;
    // Sign-ins by links into the app (password reset, e-mail confirmation) lead on from any page.
    AccountLinks accountLinks;
};

} // namespace veloria
