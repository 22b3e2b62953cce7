/*
 * Turns one verse's raw OSIS markup into plain text. plainVerseText walks the string once and
 * drops whatever is inside notes, titles and speaker labels. Line, line-break and list-item ends
 * become newlines, and the walk stops at the end marker of a chapter or book. Text between tags is
 * entity-decoded, spaced around dropped footnotes and stripped of pilcrows; each line is then
 * whitespace-collapsed and empty lines are dropped.
 */
#include "osis_text.h"

#include <QStringList>
#include <algorithm>
#include <cctype>

namespace veloria::server {

namespace {

// Takes the tag body without a leading '/' and keeps letters, digits and ':' up to the first other
// character. So "/note" and "note type=..." both give "note".
std::string_view tagName(std::string_view tag)
{
    if (!tag.empty() && tag.front() == '/')
        tag.remove_prefix(1);
    size_t end = 0;
    while (end < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[end])) || tag[end] == ':'))
        ++end;
    return tag.substr(0, end);
}

// A plain substring test over the whole tag body, quotes included.
bool hasAttribute(std::string_view tag, std::string_view needle)
{
    return tag.find(needle) != std::string_view::npos;
}

// Decodes the five named XML entities and decimal or hex (#x) character references. An unknown
// name, a name longer than 9 characters, or a code of zero or above 0x10FFFF keeps the '&' as
// text. For example, "A &amp; B" becomes "A & B".
QString decodeEntities(std::string_view text)
{
    QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (!decoded.contains(u'&'))
        return decoded;
    QString result;
    result.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == u'&') {
            qsizetype semi = decoded.indexOf(u';', i);
            if (semi > i && semi - i <= 10) {
                QStringView name = QStringView(decoded).mid(i + 1, semi - i - 1);
                char32_t code = 0;
                if (name == u"amp")
                    code = '&';
                else if (name == u"lt")
                    code = '<';
                else if (name == u"gt")
                    code = '>';
                else if (name == u"quot")
                    code = '"';
                else if (name == u"apos")
                    code = '\'';
                else if (name.startsWith(u"#x"))
                    code = name.mid(2).toUInt(nullptr, 16);
                else if (name.startsWith(u'#'))
                    code = name.mid(1).toUInt();
                if (code > 0 && code <= 0x10FFFF) {
                    result += QString::fromUcs4(&code, 1);
                    i = semi;
                    continue;
                }
            }
        }
        result += decoded[i];
    }
    return result;
}

// Characters after which no space is inserted: opening quotes, brackets, the dash and the straight
// quote.
bool opensSomething(QChar c)
{
    return c == u'“' || c == u'‘' || c == u'(' || c == u'[' || c == u'—' || c == u'"';
}

} // namespace

QString plainVerseText(std::string_view osis)
{
    QString out;
    int hidden = 0;         // depth inside footnotes, headings and speaker labels
    bool afterNote = false; // a footnote was just dropped: it may have stood between two words

    size_t i = 0;
    while (i < osis.size()) {
        if (osis[i] == '<') {
            size_t end = osis.find('>', i);
            if (end == std::string_view::npos)
                break;
            std::string_view tag = osis.substr(i + 1, end - i - 1);
            i = end + 1;
            const bool closing = !tag.empty() && tag.front() == '/';
            const bool selfClosing = !tag.empty() && tag.back() == '/';
            const std::string_view name = tagName(tag);

            if (name == "note" || name == "title" || name == "speaker") {
                // A self-closing note, title or speaker hides nothing and leaves the depth
                // unchanged.
                if (selfClosing)
                    continue;
                if (closing) {
                    // Kept at 0 or above, so a stray end tag does not throw off later ones.
                    hidden = std::max(0, hidden - 1);
                    afterNote = afterNote || name == "note";
                } else {
                    ++hidden;
                }
                continue;
            }
            if (hidden)
                continue;
            // The entry of a book's last verse carries what follows the book (a glossary): the verse ends
            // with its chapter.
            if ((name == "chapter" || (name == "div" && hasAttribute(tag, "type=\"book\""))) &&
                hasAttribute(tag, "eID="))
                break;
            // A line ends at </l> or at an l milestone carrying eID; <lb> and </item> also end a
            // line.
            if ((name == "l" && (closing || hasAttribute(tag, "eID="))) || name == "lb" ||
                (name == "item" && closing))
                out += u'\n';
            continue;
        }

        size_t next = osis.find('<', i);
        if (next == std::string_view::npos)
            next = osis.size();
        if (!hidden) {
            QString text = decodeEntities(osis.substr(i, next - i));
            // Trace: "word<note>x</note>, more" keeps "word, more", and "word<note>x</note>next"
            // gives "word next". A space added after the note is kept, so afterNote inserts one
            // only when the text starts right at the tag.
            if (afterNote) {
                qsizetype k = 0;
                while (k < text.size() && text[k].isSpace())
                    ++k;
                if (k < text.size()) {
                    const QChar first = text[k];
                    if (QStringView(u",.;:!?)").contains(first)) {
                        // A footnote set off by spaces must not leave a space before punctuation.
                        while (!out.isEmpty() && out.back() == u' ')
                            out.chop(1);
                        text = text.mid(k);
                    } else if (k == 0 && !out.isEmpty() && !out.back().isSpace() &&
                               !opensSomething(out.back()) &&
                               (first.isLetterOrNumber() || opensSomething(first))) {
                        out += u' ';
                    }
                    // afterNote stays set across text that is only whitespace.
                    afterNote = false;
                }
            }
            // The King James text marks its paragraphs with a pilcrow in the text itself: a sign, not a word.
            text.remove(u'\u00B6');
            out += text;
        }
        i = next;
    }

    QStringList lines;
    for (const QString &line : out.split(u'\n')) {
        QString clean = line.simplified();
        if (!clean.isEmpty())
            lines.append(clean);
    }
    return lines.join(u'\n');
}

} // namespace veloria::server
