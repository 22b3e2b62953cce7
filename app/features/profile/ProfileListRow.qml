import QtQuick
import Veloria

// One row of the Profile page's list: a post card, a saved verse, the "Bible Notes" title, its empty line,
// or a note, by the row's kind (post rows have none).
Loader {
    id: row
    required property var entry
    signal changed()
    signal message(string text, int durationMs)
    signal shareRequested(string reference, string verseText)

    readonly property string kind: entry.kind || "post"
    sourceComponent: kind === "post" ? postCard
                   : kind === "verse" ? verseCard
                   : kind === "note" ? noteCard
                   : kind === "notesTitle" ? notesTitle : notesEmpty

    Component {
        id: postCard
        PostCard {
            width: row.width
            post: row.entry
            onChanged: row.changed()
            onMessage: (text, durationMs) => row.message(text, durationMs)
        }
    }
    Component {
        id: verseCard
        SavedVerseCard {
            width: row.width
            verse: row.entry
            onShareRequested: (reference, verseText) => row.shareRequested(reference, verseText)
        }
    }
    Component {
        id: noteCard
        BibleNoteCard { width: row.width; verse: row.entry }
    }
    Component {
        id: notesTitle
        ProfileSectionTitle { width: row.width; topPadding: 8; text: "Bible Notes" }
    }
    Component {
        id: notesEmpty
        ProfileMutedLine { width: row.width; text: "Notes you add to saved verses appear here." }
    }
}
