import QtQuick
import QtQuick.Controls
import Veloria

// A StackView that follows the Navigator: it never navigates on its own.
StackView {
    id: view
    property bool built: false

    Component.onCompleted: {
        const entries = Navigator.entries()
        for (let i = 0; i < entries.length; ++i)
            view.push(entries[i].url, entries[i].properties, StackView.Immediate)
        built = true
    }

    Connections {
        target: Navigator
        enabled: view.built
        function onPushed(url, properties) { view.push(url, properties) }
        function onPopped() { view.pop() }
        function onReplaced(url, properties) { view.replace(url, properties) }
        function onReplacedAll(url, properties) { view.replace(null, url, properties) }
    }
    // Esc is not bound here: each page's back control (BackButton) binds it, so a page that asks before
    // leaving is asked by Esc too.
}
