#pragma once
// The chrome around the shell's sections. NavigationFrameLayout turns the window size and the platform into
// the frame's layout decisions; CurrentDateState is the header's date line, kept right across midnight and
// app resume. NavigationFrame.qml draws both.

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

namespace veloria {

class NavigationFrameLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY changed)
    // The floating bottom bar even on a desktop system (tests).
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    // Side bar and header on desktop systems; the floating bottom bar elsewhere.
    Q_PROPERTY(bool desktop READ desktop NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY changed)

    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(int sideBarWidth READ sideBarWidth NOTIFY changed)
    Q_PROPERTY(int sideBarInset READ sideBarInset NOTIFY changed)
    Q_PROPERTY(bool showPromotion READ showPromotion NOTIFY changed)
    Q_PROPERTY(int headerMargin READ headerMargin NOTIFY changed)
    Q_PROPERTY(bool wordFocusButton READ wordFocusButton NOTIFY changed)
    Q_PROPERTY(int contentInset READ contentInset NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(QStringList icons READ icons CONSTANT)

public:
    static constexpr int wideWidth = 1050;
    static constexpr int promotionHeight = 700;
    static constexpr int wordFocusButtonWidth = 720;
    static constexpr int roomyHeaderWidth = 600;

    explicit NavigationFrameLayout(QObject *parent = nullptr);

    // macOS, Windows and Linux.
    static bool isDesktopPlatform();

    qreal width() const { return w; }
    void setWidth(qreal value);
    qreal height() const { return h; }
    void setHeight(qreal value);
    bool compact() const { return forcedCompact; }
    void setCompact(bool value);
    bool desktop() const { return !forcedCompact && isDesktopPlatform(); }
    int selectedIndex() const { return selected; }
    void setSelectedIndex(int value);

    bool wide() const { return desktop() && w >= wideWidth; }
    int sideBarWidth() const { return wide() ? 246 : 84; }
    int sideBarInset() const { return wide() ? 16 : 10; }
    bool showPromotion() const { return wide() && h >= promotionHeight; }
    int headerMargin() const { return w >= roomyHeaderWidth ? 28 : 16; }
    // The outlined "Word Focus" button; an icon button below the threshold.
    bool wordFocusButton() const { return w >= wordFocusButtonWidth; }
    int contentInset() const { return wide() ? 20 : 10; }
    QString headerTitle() const;
    QStringList labels() const;
    // Icon file stems under icons/, in tab order.
    QStringList icons() const;

signals:
    void changed();

private:
    qreal w = 0;
    qreal h = 0;
    bool forcedCompact = false;
    int selected = 0;
};

class CurrentDateState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY dateChanged)
    Q_PROPERTY(QDateTime date READ date NOTIFY dateChanged)

public:
    explicit CurrentDateState(QObject *parent = nullptr);

    QString text() const;
    QDateTime date() const { return shown; }

    // Takes the time now, redraws and aims at the next midnight.
    void refresh();

    // How often the date is compared with the wall clock. The midnight timer runs on the monotonic clock,
    // which stands still while the machine sleeps; after a suspend over midnight, or when the system clock
    // is changed, only this check notices the new day.
    static constexpr std::chrono::milliseconds wallCheckInterval{30'000};
    void setWallCheckInterval(std::chrono::milliseconds interval) { wallCheck.start(interval); }

signals:
    void dateChanged();

private:
    void schedule();
    void reaim();

    QDateTime shown;
    QDateTime target;
    QTimer timer;
    QTimer wallCheck;
};

} // namespace veloria
