#pragma once
// The journal markup's rules written as the one regular expression they come from, for the renderer's tests
// and fuzzing to cross-check the scanner against.

#include "journal_text.h"

#include <QRegularExpression>

namespace veloria::test {

// The same rules written as the one regular expression they come from, to cross-check the scanner.
inline JournalTextSpan viaRegularExpression(const QString &text, const JournalTextStyle &base)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((\*\*(.*?)\*\*|\*(.*?)\*|__(.*?)__|==(.*?)==|\[(red|orange|yellow|green|blue|purple|black)\](.*?)\[/[a-z]+\]))"),
        QRegularExpression::DotMatchesEverythingOption);
    JournalTextSpan span;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        if (match.capturedStart() > last)
            span.children.append({text.mid(last, match.capturedStart() - last), base});
        JournalTextStyle style = base;
        QString inner;
        const QString whole = match.captured(0);
        if (whole.startsWith(QLatin1String("**"))) {
            style.weight = 800;
            inner = match.captured(2);
        } else if (whole.startsWith(QLatin1Char('*'))) {
            style.italic = true;
            inner = match.captured(3);
        } else if (whole.startsWith(QLatin1String("__"))) {
            style.underline = true;
            style.decorationThickness = 1.5;
            inner = match.captured(4);
        } else if (whole.startsWith(QLatin1String("=="))) {
            style.background = QColor::fromRgba(0xFFFFE8A3);
            style.color = QColor::fromRgba(0xFF2A1A1A);
            inner = match.captured(5);
        } else {
            style.weight = 600;
            style.color = formatJournalText(QStringLiteral("[%1]x[/%1]").arg(match.captured(6)), base)
                              .children.first()
                              .style.color;
            inner = match.captured(7);
        }
        span.children.append({inner, style});
        last = match.capturedEnd();
    }
    if (last < text.size())
        span.children.append({text.mid(last), base});
    return span;
}

} // namespace veloria::test
