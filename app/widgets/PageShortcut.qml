import QtQuick
import Veloria

// A keyboard shortcut of one page. Sections stay alive once visited and a pushed page keeps the one below
// it, so a plain Shortcut would stay live on hidden pages, where two with one key make both dead. This one
// is live only while its page is on screen: `page` (any item of the page will do) is visible, which in
// Qt Quick means it and every item above it. A modal dialog over the page blocks it too.
Shortcut {
    required property Item page
    property bool when: true

    enabled: when && page !== null && page.visible
    context: Qt.WindowShortcut
}
