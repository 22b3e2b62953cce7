// libFuzzer target: any UTF-8 input is formatted without failing, agrees with the markup's regular
// expression, and its runs spell the text without its markers.
#include "journal_text.h"
#include "journal_text_reference.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace veloria;
    static const JournalTextStyle base = [] {
        JournalTextStyle style;
        style.color = QColor::fromRgba(0xFF2A1A1A);
        return style;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const JournalTextSpan span = formatJournalText(text, base);
    const JournalTextSpan expected = test::viaRegularExpression(text, base);
    if (span.children.size() != expected.children.size() || span.plainText() != expected.plainText())
        std::abort();
    for (qsizetype i = 0; i < span.children.size(); ++i)
        if (!(span.children[i].style == expected.children[i].style))
            std::abort();
    journalRichText(span, base);
    return 0;
}
