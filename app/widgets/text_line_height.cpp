#include "text_line_height.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace veloria {

void TextLineHeight::setDocument(QQuickTextDocument *value)
{
    if (value == quickDocument)
        return;
    disconnect(contentsConnection);
    quickDocument = value;
    textDocument = value ? value->textDocument() : nullptr;
    if (textDocument)
        contentsConnection =
            connect(textDocument, &QTextDocument::contentsChanged, this, &TextLineHeight::apply);
    emit changed();
    apply();
}

void TextLineHeight::setFactor(qreal value)
{
    if (qFuzzyCompare(value, lineFactor))
        return;
    lineFactor = value;
    emit changed();
    apply();
}

void TextLineHeight::apply()
{
    if (!textDocument || applying)
        return;
    applying = true;
    const qreal percent = lineFactor * 100;
    for (QTextBlock block = textDocument->begin(); block.isValid(); block = block.next()) {
        // Only blocks that lack it: the change itself raises contentsChanged again.
        if (block.blockFormat().lineHeightType() == QTextBlockFormat::ProportionalHeight &&
            qFuzzyCompare(block.blockFormat().lineHeight(), percent))
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
        // Joined to the edit that made the block, so undo never stops at a bare format change.
        cursor.joinPreviousEditBlock();
        cursor.setBlockFormat(format);
        cursor.endEditBlock();
    }
    applying = false;
}

} // namespace veloria
