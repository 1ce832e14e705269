// Rich-text and sheet areas: the document or table drawn whole, then cut into pages (or
// one scrolling strip) of the area's size.

#include "render/LEDImageDrawer.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "editors/KAVTableModel.h"
#include "model/KAVInfo.h"
#include "model/KAVPublicTools.h"
#include "render/KAVRichTextDocument.h"

namespace {

bool continuousVertical(int effect)
{
    return effect == 17 || effect == 18;
}

bool continuousHorizontal(int effect)
{
    return effect == 19 || effect == 20;
}

int ceilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

bool isBlankRow(const QImage &image, int y)
{
    return KAVPublicTools::isAllBlack(image.constScanLine(y), image.width() * 4);
}

// Every format of the document drawn without anti-aliasing: each pixel is one LED dot and
// rows between paragraphs stay exactly black.
void withoutAntialiasing(QTextDocument *document)
{
    QFont font = document->defaultFont();
    font.setStyleStrategy(QFont::NoAntialias);
    document->setDefaultFont(font);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontStyleStrategy(QFont::NoAntialias);
    cursor.mergeCharFormat(format);
}

// A rich text laid out and drawn whole, with the rows of its pages: what one draw of it
// has in common with the next. The preview draws a text again for every page it shows and
// the sending draws it once more, each time to the same pixels, so the last few drawings
// are kept and a draw of the same text, laid out the same way, starts from one of them.
struct RichTextDrawing
{
    // What the drawing is made from: the text, the area's size, one tall page or pages of
    // the area's height, the colours, the default font and the fonts there are (a font
    // added since may be the one the text names).
    QString html;
    int width = 0;
    int height = 0;
    bool tall = false;
    QColor textColour;
    QColor background;
    QString defaultFont;   // its key
    int fontFamilies = 0;

    QImage rendering;
    QVector<QPair<int, int>> pages;

    bool sameAs(const RichTextDrawing &o) const
    {
        return width == o.width && height == o.height && tall == o.tall && textColour == o.textColour
               && background == o.background && fontFamilies == o.fontFamilies
               && defaultFont == o.defaultFont && html == o.html;
    }
};

class RichTextDrawings
{
public:
    bool find(RichTextDrawing *drawing)
    {
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < m_kept.size(); ++i) {
            if (m_kept.at(i).sameAs(*drawing)) {
                *drawing = m_kept.at(i);
                m_kept.move(i, 0);
                return true;
            }
        }
        return false;
    }
    void keep(const RichTextDrawing &drawing)
    {
        // A large drawing (a big area's long text) is not held beyond its draw: the kept ones
        // stay within a few megabytes.
        if (drawing.rendering.sizeInBytes() > kMaxBytes)
            return;
        QMutexLocker lock(&m_mutex);
        m_kept.prepend(drawing);
        while (m_kept.size() > kKept)
            m_kept.removeLast();
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_kept.clear();
    }
    int size()
    {
        QMutexLocker lock(&m_mutex);
        return m_kept.size();
    }

private:
    // The paged drawing and the tall one of a text, or a few areas' texts.
    static constexpr int kKept = 4;
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    QMutex m_mutex;
    QList<RichTextDrawing> m_kept;
};

RichTextDrawings &richTextDrawings()
{
    static RichTextDrawings drawings;
    return drawings;
}

} // namespace

void LEDImageDrawer::forgetKeptRichTexts()
{
    richTextDrawings().clear();
}

int LEDImageDrawer::keptRichTexts()
{
    return richTextDrawings().size();
}

QVector<QPair<int, int>> LEDImageDrawer::richTextPages(const QImage &rendering, int areaHeight)
{
    QVector<QPair<int, int>> pages;
    QImage image = rendering.convertToFormat(QImage::Format_ARGB32);
    const int height = image.height();
    int s = -1;
    int c = -1;
    bool armed = true;
    for (int y = 0; y < height; ++y) {
        if (!isBlankRow(image, y)) {
            if (s < 0)
                s = y;
            if (c > 0)
                armed = true;
        } else if (s >= 0 && armed) {
            c = y;
            armed = false;
        }
        if (c > 0 && y - s > areaHeight) {
            pages.append(qMakePair(s, c - 1));
            y = c;
            s = -1;
            c = -1;
            armed = true;
        }
    }
    if (pages.isEmpty() || s > 0) {
        // Content after the last blank row belongs to the last page as well.
        const int end = c > s && !armed ? c - 1 : height - 1;
        pages.append(qMakePair(s, end));
    }
    return pages;
}

void LEDImageDrawer::paintRichText(QPainter *painter, QTextDocument *document, const QRectF &clip,
                                   const QColor &textColour)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, textColour);
    painter->save();
    painter->setClipRect(clip);
    document->documentLayout()->draw(painter, context);
    painter->restore();
}

bool LEDImageDrawer::drawRichText(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                                  QImage *out)
{
    if (!info || !out)
        return false;
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0)
        return false;
    m_contentWidth = w;
    m_contentHeight = h;
    const QString html = info->content();
    auto drawEmpty = [&] {
        QImage empty(w, h, QImage::Format_ARGB32);
        empty.fill(backgroundColour);
        m_frameCount = 1;
        *out = empty;
        return true;
    };
    if (html.isEmpty())
        return drawEmpty();
    const int effect = info->showStyle();

    RichTextDrawing drawing;
    drawing.html = html;
    drawing.width = w;
    drawing.height = h;
    drawing.tall = continuousVertical(effect);
    drawing.textColour = QColor(info->color());
    drawing.background = backgroundColour;
    drawing.defaultFont = QGuiApplication::font().key();
    drawing.fontFamilies = QFontDatabase().families().size();
    if (!richTextDrawings().find(&drawing)) {
        KAVRichTextDocument document;
        document.setDocumentMargin(0);
        // A text beyond the layout's bounds is drawn as an empty one; the item keeps it.
        if (!document.setHtmlWithoutResources(html, drawing.tall ? 0 : h))
            return drawEmpty();
        withoutAntialiasing(&document);
        document.setPageSize(QSizeF(w, drawing.tall ? 65534 : h));
        const QSizeF docSize = document.size();
        // Only the area's width of the document is ever shown: a wider document (a wide
        // table, a large border) is drawn to that width, never to its own.
        const int renderW = std::max(1, std::min(w, int(std::ceil(docSize.width()))));
        const int renderH = std::max(1, std::min(65534, int(std::ceil(docSize.height()))));
        QImage rendering(renderW, renderH, QImage::Format_ARGB32);
        if (rendering.isNull())
            return false;
        rendering.fill(backgroundColour);
        {
            QPainter painter(&rendering);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            painter.setRenderHint(QPainter::Antialiasing, false);
            paintRichText(&painter, &document, QRectF(0, 0, renderW, renderH), drawing.textColour);
        }
        drawing.rendering = rendering;
        if (drawing.tall)
            drawing.pages.append(qMakePair(0, renderH - 1));
        else
            drawing.pages = richTextPages(rendering, h);
        richTextDrawings().keep(drawing);
    }
    const QImage rendering = drawing.rendering;
    const int renderW = rendering.width();
    const QVector<QPair<int, int>> pages = drawing.pages;
    const int n = pages.size();

    // Each page goes into its own slot, clipped to it: a page taller than the area shows its
    // middle rows and never spills into its neighbours.
    auto place = [&](QImage &strip, const QPair<int, int> &page, const QRect &slot) {
        const int pageH = page.second - page.first + 1;
        QPainter painter(&strip);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRect(slot);
        const int top = slot.top() + (slot.height() - pageH) / 2;
        // Row -1 of the all-blank page is a blank row above the rendering.
        painter.fillRect(QRect(slot.left(), top, std::min(renderW, slot.width()), pageH),
                         backgroundColour);
        painter.drawImage(QPoint(slot.left(), top + std::max(0, -page.first)), rendering,
                          QRect(0, std::max(0, page.first), renderW,
                                pageH - std::max(0, -page.first)));
    };

    // The preview shows one page: only that page is placed, into an image of the area's
    // size, the very pixels the strip would hold there (the strip's rows past its end are
    // 0 as a copy beyond an image's bounds gives them).
    const bool preview = !sendMode;
    QImage strip;
    m_frameCount = 1;
    int stripPages = n;
    if (continuousVertical(effect)) {
        const int pageH = pages.first().second - pages.first().first + 1;
        const int H = std::max(pageH, h);
        m_contentHeight = H;
        stripPages = ceilDiv(H, h);
        if (!preview) {
            strip = QImage(w, H, QImage::Format_ARGB32);
            strip.fill(0);
            place(strip, pages.first(), QRect(0, 0, w, H));
        }
    } else if (continuousHorizontal(effect)) {
        m_contentWidth = n * w;
        if (!preview) {
            strip = QImage(n * w, h, QImage::Format_ARGB32);
            strip.fill(0);
            for (int i = 0; i < n; ++i)
                place(strip, pages.at(i), QRect(i * w, 0, w, h));
        }
    } else {
        m_frameCount = n;
        if (!preview) {
            strip = QImage(w, n * h, QImage::Format_ARGB32);
            strip.fill(0);
            for (int i = 0; i < n; ++i)
                place(strip, pages.at(i), QRect(0, i * h, w, h));
        }
    }
    info->setPageCount(stripPages);
    if (!preview && strip.isNull())
        return false;
    if (info->currentPage() >= info->pageCount() || info->currentPage() < 0)
        info->setCurrentPage(0);
    if (!preview) {
        *out = strip;
        return true;
    }
    const int page = info->currentPage();
    QImage shown(w, h, QImage::Format_ARGB32);
    if (shown.isNull())
        return false;
    shown.fill(0);
    if (continuousVertical(effect))
        place(shown, pages.first(), QRect(0, -page * h, w, m_contentHeight));
    else
        place(shown, pages.at(page), QRect(0, 0, w, h));
    applyAreaBackground(areaBackground, &shown, QSize(m_contentWidth, m_contentHeight));
    *out = shown;
    return true;
}

bool LEDImageDrawer::drawSheet(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                               QImage *out)
{
    if (!info || !out)
        return false;
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0)
        return false;
    m_contentWidth = w;
    m_contentHeight = h;
    KAVTableModel *model = KAVTableModel::of(info);
    if (!model || model->rowHeights().isEmpty() || model->colWidths().isEmpty()) {
        QImage empty(w, h, QImage::Format_ARGB32);
        empty.fill(backgroundColour);
        m_frameCount = 1;
        *out = empty;
        return true;
    }
    const int effect = info->showStyle();
    int t = h;
    QImage table;
    model->drawTable(table, w, t, effect, sendMode ? -1 : info->currentPage());

    m_frameCount = 1;
    if (continuousVertical(effect)) {
        m_contentHeight = std::max(table.height(), h);
    } else if (continuousHorizontal(effect)) {
        m_contentWidth = std::max(table.width(), w);
        info->setPageCount(1);
    } else {
        m_frameCount = std::max(1, ceilDiv(t, h));
    }
    if (!continuousHorizontal(effect))
        info->setPageCount(std::max(1, ceilDiv(t, h)));
    if (info->currentPage() >= info->pageCount())
        info->setCurrentPage(info->pageCount() - 1);
    if (info->currentPage() < 0)
        info->setCurrentPage(0);

    const int cw = m_contentWidth;
    const int ch = m_contentHeight;
    QImage image(cw, sendMode ? m_frameCount * ch : ch, QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    image.fill(backgroundColour);
    if (!table.isNull()) {
        const int tw = table.width();
        const int th = table.height();
        const int dx = tw < cw ? (cw - tw) / 2 : 0;
        const int dy = th < ch ? (ch - th) / 2 : 0;
        const int partH = th < ch || sendMode ? th : ch;
        QPainter painter(&image);
        painter.drawImage(QPoint(dx, dy), table, QRect(0, 0, std::min(tw, cw), partH));
    }
    const bool areaBackgroundShown =
        colourType == 2 && areaBackground != QStringLiteral("0-0-0") + m_tools.separator() + QLatin1String("0");
    if (!sendMode && areaBackgroundShown) {
        QImage block = image.copy(0, 0, w, h);
        applyAreaBackground(areaBackground, &block, QSize(cw, ch));
        *out = block;
    } else {
        *out = image;
    }
    return true;
}
