#include "render/KAVRichTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>


#include <algorithm>
#include <vector>

namespace {

// Background images of a frame, its tables' cells and the frames inside it.
void dropFrameBackgrounds(QTextFrame *frame)
{
    QTextFrameFormat format = frame->frameFormat();
    if (format.hasProperty(QTextFormat::BackgroundImageUrl)) {
        format.clearProperty(QTextFormat::BackgroundImageUrl);
        frame->setFrameFormat(format);
    }
    if (auto *table = qobject_cast<QTextTable *>(frame)) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue; // covered by a span
                QTextCharFormat cellFormat = cell.format();
                if (cellFormat.hasProperty(QTextFormat::BackgroundImageUrl)) {
                    cellFormat.clearProperty(QTextFormat::BackgroundImageUrl);
                    cell.setFormat(cellFormat);
                }
            }
        }
    }
    const QList<QTextFrame *> children = frame->childFrames();
    for (QTextFrame *child : children)
        dropFrameBackgrounds(child);
}

} // namespace

KAVRichTextDocument::KAVRichTextDocument(QObject *parent) : QTextDocument(parent) {}

QVariant KAVRichTextDocument::loadResource(int, const QUrl &)
{
    return QVariant();
}

bool KAVRichTextDocument::setHtmlWithoutResources(const QString &html, int pageHeight)
{
    // The text first, so that the reader never sees one that would hold it for long; then
    // the document the reader made, where nothing the text's way of writing tags can hide.
    m_verdict = KAVRichTextBudget::readable(html);
    if (m_verdict == KAVRichTextBudget::Verdict::Fits) {
        setHtml(html);
        m_verdict = KAVRichTextBudget::measure(*this, pageHeight);
    }
    if (m_verdict != KAVRichTextBudget::Verdict::Fits) {
        clear();
        return false;
    }
    // Image characters, last first so that earlier positions stay valid.
    std::vector<int> images;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            for (int i = 0; i < fragment.length(); ++i)
                images.push_back(fragment.position() + i);
        }
    }
    QTextCursor cursor(this);
    std::for_each(images.rbegin(), images.rend(), [&cursor](int position) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
    dropFrameBackgrounds(rootFrame());
    return true;
}

QString KAVRichTextDocument::withoutResources(const QString &html, const QFont &defaultFont,
                                              KAVRichTextBudget::Verdict *verdict)
{
    KAVRichTextDocument document;
    document.setDefaultFont(defaultFont);
    const bool fits = document.setHtmlWithoutResources(html, 0);
    if (verdict)
        *verdict = document.verdict();
    return fits ? document.toHtml() : QString();
}
