#include "render/KAVRichTextDocument.h"

#include <QTextFrame>
#include <QTextTable>
#include <QVariant>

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

bool KAVRichTextDocument::setHtmlWithoutResources(const QString &html, int pageWidth, int pageHeight)
{
    // The text first, so that the reader never sees one that would hold it for long; then
    // the document the reader made, where nothing the text's way of writing tags can hide.
    m_verdict = KAVRichTextBudget::readable(html);
    if (m_verdict == KAVRichTextBudget::Verdict::Fits) {
        setHtml(html);
        // Before anything is laid out: each change to a document laid out lays it out again.
        KAVRichTextBudget::removeImages(this);
        dropFrameBackgrounds(rootFrame());
        m_verdict = KAVRichTextBudget::measure(*this, pageWidth, pageHeight, html.size());
    }
    if (m_verdict != KAVRichTextBudget::Verdict::Fits) {
        clear();
        return false;
    }
    return true;
}

QString KAVRichTextDocument::withoutResources(const QString &html, const QFont &defaultFont,
                                              KAVRichTextBudget::Verdict *verdict, int pageWidth)
{
    KAVRichTextDocument document;
    document.setDefaultFont(defaultFont);
    const bool fits = document.setHtmlWithoutResources(html, pageWidth, 0);
    if (verdict)
        *verdict = document.verdict();
    return fits ? document.toHtml() : QString();
}
