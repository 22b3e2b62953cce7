import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Veloria

// The Bible section: Scripture (search, topics, result, saved verses, reflection) and Faith Progress.
Item {
    id: screen
    objectName: "bibleScreen"
    property string sectionName: ""

    BibleSearchScreenState {
        id: screenState
        onReleaseFocus: screen.forceActiveFocus()
    }
    readonly property alias state: screenState
    readonly property real sideMargin: width > 900 ? 40 : 24

    PageShortcut { page: screen; sequences: [StandardKey.Refresh, "Ctrl+R"]; onActivated: screenState.reload() }

    // A pill chip with an optional icon; selected chips fill with the soft tint and the accent border.
    component Chip: T.AbstractButton {
        id: chip
        property string iconName: ""
        property bool selected: false
        implicitHeight: 38
        implicitWidth: chipRow.implicitWidth + 28
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        contentItem: Item {
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                VeloriaIcon {
                    visible: chip.iconName.length > 0
                    width: 18; height: 18; size: 18
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.iconName
                    color: VeloriaTheme.icon
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.text
                    font: VeloriaTheme.labelLarge
                    color: VeloriaThemeHelpers.veloriaBodyText
                }
            }
        }
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? VeloriaThemeHelpers.softTint
                                 : (chip.hovered ? VeloriaThemeHelpers.inputFill : "transparent")
            border.width: 1
            border.color: chip.selected ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
        }
    }

    Flickable {
        id: flick
        objectName: "bibleFlick"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 80
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -80) screenState.reload()

        Column {
            id: column
            width: Math.min(820, flick.width - 2 * screen.sideMargin)
            x: (flick.width - width) / 2
            y: 28
            spacing: 18

            Column {
                spacing: 4
                Text {
                    text: "Bible"
                    font: VeloriaTheme.displayLarge
                    color: VeloriaThemeHelpers.veloriaTitleColor
                }
                Text {
                    text: "Read. Reflect. Respond."
                    font: VeloriaTheme.bodyMedium
                    color: VeloriaThemeHelpers.veloriaMutedText
                }
            }

            // The two views; one segment is always selected.
            Rectangle {
                width: parent.width
                height: 46
                radius: 23
                color: VeloriaThemeHelpers.inputFill
                border.width: 1
                border.color: VeloriaThemeHelpers.veloriaBorder
                Row {
                    anchors.fill: parent
                    anchors.margins: 4
                    Repeater {
                        model: ["Scripture", "Faith Progress"]
                        T.AbstractButton {
                            required property int index
                            required property string modelData
                            objectName: "segment" + index
                            width: (parent.width) / 2
                            height: parent.height
                            text: modelData
                            Accessible.name: modelData
                            Accessible.checked: screenState.view === index
                            onClicked: screenState.view = index
                            background: Rectangle {
                                radius: height / 2
                                color: screenState.view === parent.index ? VeloriaTheme.surface : "transparent"
                                border.width: screenState.view === parent.index ? 1 : 0
                                border.color: VeloriaThemeHelpers.accent
                            }
                            contentItem: Text {
                                text: parent.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font: VeloriaTheme.labelLarge
                                color: VeloriaThemeHelpers.veloriaTitleColor
                            }
                        }
                    }
                }
            }

            BibleCard {
                visible: screenState.view === 1
                FaithProgress { width: parent.width }
            }

            Column {
                id: scripture
                visible: screenState.view === 0
                width: parent.width
                spacing: 18

                BibleCard {
                    Column {
                        width: parent.width
                        spacing: 12
                        Text {
                            text: "Search Scripture"
                            font: VeloriaTheme.headlineSmall
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: "Search by reference, such as Romans 8:28, John 3:16, or Psalm 23:1."
                            font: VeloriaTheme.bodyMedium
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                        VeloriaTextField {
                            id: searchField
                            objectName: "searchField"
                            width: parent.width
                            leftPadding: 46
                            hint: "e.g. Romans 8:28"
                            text: screenState.searchText
                            onTextEdited: screenState.searchText = text
                            onAccepted: screenState.runSearch()
                            VeloriaIcon {
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: 22; height: 22; size: 22
                                name: "search"
                                color: VeloriaThemeHelpers.veloriaMutedText
                            }
                        }
                        FilledButton {
                            objectName: "searchButton"
                            width: parent.width
                            text: "Search Bible"
                            leftPadding: 46
                            VeloriaIcon {
                                x: 18
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18; height: 18; size: 18
                                name: "menu_book"
                                color: parent.shownText
                            }
                            enabled: !screenState.loading
                            onClicked: screenState.runSearch()
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        text: "Explore by Topic"
                        font: VeloriaTheme.titleMedium
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: screenState.topics
                            Chip {
                                required property int index
                                required property var modelData
                                objectName: "topic" + modelData.label
                                text: modelData.label
                                iconName: "menu_book"
                                onClicked: screenState.searchTopic(index)
                            }
                        }
                    }
                }

                BibleCard {
                    objectName: "loadingCard"
                    visible: screenState.loading
                    Column {
                        width: parent.width
                        spacing: 12
                        Loader {
                            active: screenState.loading
                            anchors.horizontalCenter: parent.horizontalCenter
                            sourceComponent: VeloriaSpinner {}
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Searching the Bible..."
                            font: VeloriaTheme.bodyMedium
                            color: VeloriaThemeHelpers.veloriaMutedText
                        }
                    }
                }

                BibleCard {
                    objectName: "errorCard"
                    visible: !screenState.loading && screenState.errorMessage.length > 0
                    Text {
                        objectName: "errorText"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: screenState.errorMessage
                        font: VeloriaTheme.bodyLarge
                        color: VeloriaTheme.error
                    }
                }

                BibleCard {
                    objectName: "resultCard"
                    visible: !screenState.loading && screenState.verseText.length > 0
                    Column {
                        width: parent.width
                        spacing: 14
                        Text {
                            objectName: "resultReference"
                            text: screenState.currentReference
                            font: VeloriaTheme.titleLarge
                            color: VeloriaThemeHelpers.veloriaTitleColor
                        }
                        PlainText {
                            objectName: "resultText"
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: screenState.verseText
                            font: VeloriaTheme.font("Cormorant", 600, 24)
                            color: VeloriaThemeHelpers.veloriaBodyText
                        }
                        T.TextArea {
                            id: noteArea
                            objectName: "noteField"
                            width: parent.width
                            // Grows with its text, so every line (and the caret) stays in view.
                            height: Math.max(contentHeight, font.pixelSize * 1.4) + topPadding + bottomPadding
                            padding: 14
                            topPadding: 26
                            wrapMode: TextEdit.Wrap
                            font: VeloriaTheme.bodyLarge
                            color: VeloriaThemeHelpers.veloriaBodyText
                            text: screenState.noteText
                            onTextChanged: if (text !== screenState.noteText) screenState.noteText = text
                            Accessible.name: "Add a quick note"
                            background: Rectangle {
                                radius: 18
                                color: VeloriaThemeHelpers.inputFill
                                border.width: noteArea.activeFocus ? 1.4 : 1
                                border.color: noteArea.activeFocus ? VeloriaThemeHelpers.accent : VeloriaThemeHelpers.veloriaBorder
                                Text {
                                    x: 14; y: 7
                                    text: "Add a quick note"
                                    font: VeloriaTheme.font("PlusJakarta", 400, 12)
                                    color: VeloriaThemeHelpers.veloriaMutedText
                                }
                            }
                        }
                        Item {
                            width: parent.width
                            height: 48
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    text: "Highlight this verse"
                                    font: VeloriaTheme.titleSmall
                                    color: VeloriaThemeHelpers.veloriaBodyText
                                }
                                Text {
                                    text: "Keep it visible in your Bible highlights."
                                    font: VeloriaTheme.bodySmall
                                    color: VeloriaThemeHelpers.veloriaMutedText
                                }
                            }
                            T.Switch {
                                id: highlightSwitch
                                objectName: "highlightSwitch"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                checked: screenState.highlight
                                onToggled: screenState.highlight = checked
                                Accessible.name: "Highlight this verse"
                                implicitWidth: 52
                                implicitHeight: 32
                                indicator: Rectangle {
                                    width: 52; height: 32; radius: 16
                                    color: highlightSwitch.checked ? VeloriaTheme.primary : VeloriaThemeHelpers.inputFill
                                    border.width: highlightSwitch.checked ? 0 : 2
                                    border.color: VeloriaThemeHelpers.veloriaMutedText
                                    Rectangle {
                                        width: highlightSwitch.checked ? 24 : 16
                                        height: width
                                        radius: width / 2
                                        anchors.verticalCenter: parent.verticalCenter
                                        x: highlightSwitch.checked ? parent.width - width - 4 : 8
                                        color: highlightSwitch.checked ? VeloriaTheme.onPrimary : VeloriaThemeHelpers.veloriaMutedText
                                    }
                                }
                            }
                        }
                        Row {
                            width: parent.width
                            spacing: 12
                            FilledButton {
                                objectName: "saveButton"
                                width: (parent.width - 12) / 2
                                text: "Save"
                                leftPadding: 46
                                VeloriaIcon {
                                    x: 18
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 18; height: 18; size: 18
                                    name: "bookmark"
                                    color: parent.shownText
                                }
                                enabled: !screenState.saving
                                onClicked: screenState.save()
                            }
                            OutlinedButton {
                                objectName: "journalButton"
                                width: (parent.width - 12) / 2
                                text: "Journal"
                                leftPadding: 46
                                VeloriaIcon {
                                    x: 18
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 18; height: 18; size: 18
                                    name: "note"
                                    color: parent.shownText
                                }
                                onClicked: screenState.journal()
                            }
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 12
                    Text {
                        text: "Saved Scripture & Bible Notes"
                        font: VeloriaTheme.headlineSmall
                        color: VeloriaThemeHelpers.veloriaTitleColor
                    }
                    Row {
                        spacing: 8
                        Repeater {
                            model: [{ label: "All", filter: "all" }, { label: "Highlights", filter: "highlights" },
                                    { label: "Bible Notes", filter: "notes" }]
                            Chip {
                                required property var modelData
                                objectName: "filter_" + modelData.filter
                                text: modelData.label
                                selected: screenState.savedFilter === modelData.filter
                                Accessible.checked: selected
                                onClicked: screenState.savedFilter = modelData.filter
                            }
                        }
                    }
                    BibleCard {
                        objectName: "emptySaved"
                        visible: screenState.savedCount === 0
                        Column {
                            width: parent.width
                            spacing: 8
                            VeloriaIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 32; height: 32; size: 32
                                name: "bookmark"
                                color: VeloriaTheme.icon
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "No saved scriptures yet"
                                font: VeloriaTheme.titleMedium
                                color: VeloriaThemeHelpers.veloriaTitleColor
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                                text: "Search a verse and save it here for later reflection."
                                font: VeloriaTheme.bodyMedium
                                color: VeloriaThemeHelpers.veloriaMutedText
                            }
                        }
                    }
                    Repeater {
                        model: screenState.savedCount > 0 ? screenState.shownVerses : []
                        BibleCard {
                            id: savedCard
                            required property var modelData
                            objectName: "savedVerse"
                            Column {
                                width: parent.width
                                spacing: 8
                                Item {
                                    width: parent.width
                                    height: 36
                                    Row {
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        VeloriaIcon {
                                            visible: savedCard.modelData.isHighlighted
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 20; height: 20; size: 20
                                            name: "drop"
                                            color: VeloriaTheme.primary
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: savedCard.modelData.reference
                                            font: VeloriaTheme.titleMedium
                                            color: VeloriaThemeHelpers.veloriaTitleColor
                                        }
                                    }
                                    IconButton {
                                        objectName: "savedMenuButton"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        iconName: "more_vert"
                                        tooltip: "More options"
                                        onClicked: savedMenu.popup()
                                        Menu {
                                            id: savedMenu
                                            MenuItem {
                                                text: "Remove"
                                                onTriggered: {
                                                    removeDialog.verseId = savedCard.modelData.id
                                                    removeDialog.open()
                                                }
                                            }
                                        }
                                    }
                                }
                                PlainText {
                                    width: parent.width
                                    wrapMode: Text.WordWrap
                                    maximumLineCount: 4
                                    elide: Text.ElideRight
                                    text: savedCard.modelData.verseText
                                    font: VeloriaTheme.bodyMedium
                                    color: VeloriaThemeHelpers.veloriaBodyText
                                }
                                Rectangle {
                                    visible: savedCard.modelData.note.length > 0
                                    width: parent.width
                                    height: noteText.implicitHeight + 20
                                    radius: 14
                                    color: VeloriaThemeHelpers.inputFill
                                    border.width: 1
                                    border.color: VeloriaThemeHelpers.veloriaBorder
                                    PlainText {
                                        id: noteText
                                        x: 12; y: 10
                                        width: parent.width - 24
                                        wrapMode: Text.WordWrap
                                        text: savedCard.modelData.note
                                        font: VeloriaTheme.bodySmall
                                        color: VeloriaThemeHelpers.veloriaBodyText
                                    }
                                }
                            }
                        }
                    }
                }

                BibleCard {
                    fill: VeloriaThemeHelpers.softTint
                    Item {
                        width: parent.width
                        height: Math.max(reflection.implicitHeight, 44)
                        Column {
                            id: reflection
                            width: parent.width - openJournal.width - 16
                            spacing: 6
                            Text {
                                text: "Reflect on Scripture"
                                font: VeloriaTheme.headlineSmall
                                color: VeloriaThemeHelpers.veloriaTitleColor
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: "How is God speaking to you today? Write your thoughts in your journal."
                                font: VeloriaTheme.bodyMedium
                                color: VeloriaThemeHelpers.veloriaBodyText
                            }
                        }
                        FilledButton {
                            id: openJournal
                            objectName: "openJournalButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Open Journal"
                            leftPadding: 46
                            VeloriaIcon {
                                x: 18
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18; height: 18; size: 18
                                name: "note"
                                color: parent.shownText
                            }
                            onClicked: screenState.journal()
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: removeDialog
        objectName: "removeDialog"
        property string verseId: ""
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, screen.width - 48)
        title: "Remove verse?"
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "This saved scripture will be removed from your collection."
            font: VeloriaTheme.bodyMedium
            color: VeloriaThemeHelpers.veloriaBodyText
        }
        footer: DialogButtonBox {
            TextButton { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            TextButton {
                objectName: "confirmRemove"
                text: "Remove"
                textColor: VeloriaThemeHelpers.danger
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: screenState.remove(verseId)
    }

    VeloriaSnackbar { source: screenState }
}
