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
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "editors/KAVTableModel.h"
#include "model/KAVInfo.h"
#include "model/KAVPublicTools.h"
#include "model/KAVRichTextBudget.h"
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

// A rich text drawn as its pages, each in the slot of the area's height it is shown in (or
// for the vertical scrolling effects the whole text as one slot): what one draw of it has in
// common with the next. The preview draws a text again for every page it shows and the
// sending draws it once more, each time to the same pixels, so the last few drawings are
// kept and a draw of the same text, laid out the same way, starts from one of them.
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

    // The slots, one below the other, each page centred in its own and clipped to it;
    // transparent where no page lies.
    QImage pageSlots;
    QVector<QPair<int, int>> pages;

    bool sameAs(const RichTextDrawing &o) const
    {
        return width == o.width && height == o.height && tall == o.tall && textColour == o.textColour
               && background == o.background && fontFamilies == o.fontFamilies
               && defaultFont == o.defaultFont && html == o.html;
    }
};

// A drawing larger than this (a big area's long text) is not held beyond its draw, and a
// preview of it draws only the page it shows: the kept ones stay within a few megabytes.
constexpr qsizetype kMaxKeptBytes = 4 * 1024 * 1024;
// The rows of a rendering are looked at in bands of about this many pixels.
constexpr qsizetype kBandPixels = 4 * 1024 * 1024;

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
        if (drawing.pageSlots.isNull() || drawing.pageSlots.sizeInBytes() > kMaxKeptBytes)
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
    QMutex m_mutex;
    QList<RichTextDrawing> m_kept;
};

RichTextDrawings &richTextDrawings()
{
    static RichTextDrawings drawings;
    return drawings;
}

// A laid-out rich text, renderWidth x renderHeight of it drawn on its background: its rows
// are drawn where they are needed, never the whole rendering at once.
class RichTextRendering
{
public:
    RichTextRendering(QTextDocument *document, int renderWidth, int renderHeight, const QColor &background,
                      const QColor &textColour)
        : m_document(document), m_width(renderWidth), m_height(renderHeight), m_background(background),
          m_textColour(textColour)
    {
    }

    // Which rows of the rendering are blank, drawn a band at a time.
    QBitArray blankRows() const
    {
        QBitArray blank(m_height);
        // On a background other than black no row is blank.
        if ((m_background.rgb() & 0xffffff) != 0)
            return blank;
        const int band = int(std::max<qsizetype>(1, std::min<qsizetype>(m_height, kBandPixels / m_width)));
        QImage image(m_width, band, QImage::Format_ARGB32);
        if (image.isNull())
            return blank;
        for (int top = 0; top < m_height; top += band) {
            const int rows = std::min(band, m_height - top);
            image.fill(m_background);
            {
                QPainter painter(&image);
                painter.translate(0, -top);
                draw(&painter, QRect(0, top, m_width, rows));
            }
            for (int y = 0; y < rows; ++y)
                blank.setBit(top + y, isBlankRow(image, y));
        }
        return blank;
    }

    // Places the page (its first and last row; row -1 is a blank row above the rendering)
    // into slot of target, centred in it and clipped to it, as the rendering's pixels would
    // stand there: the background under the page, the text drawn on it.
    void place(QImage *target, const QPair<int, int> &page, const QRect &slot) const
    {
        const int pageH = page.second - page.first + 1;
        const int top = slot.top() + (slot.height() - pageH) / 2; // where the page's first row lands
        const QRect filled = QRect(slot.left(), top, std::min(m_width, slot.width()), pageH) & slot;
        if (filled.isEmpty())
            return;
        QPainter painter(target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(filled, m_background);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The rows of the rendering that land in the slot.
        const int first = std::max({0, page.first, page.first + filled.top() - top});
        const int last = std::min({m_height - 1, page.second, page.first + filled.bottom() - top});
        if (last < first)
            return;
        painter.translate(slot.left(), top - page.first);
        draw(&painter, QRect(0, first, filled.width(), last - first + 1));
    }

private:
    void draw(QPainter *painter, const QRect &rows) const
    {
        painter->setRenderHint(QPainter::TextAntialiasing, false);
        painter->setRenderHint(QPainter::Antialiasing, false);
        LEDImageDrawer::paintRichText(painter, m_document, rows, m_textColour);
    }

    QTextDocument *m_document;
    const int m_width;
    const int m_height;
    const QColor m_background;
    const QColor m_textColour;
};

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
    const QImage image = rendering.convertToFormat(QImage::Format_ARGB32);
    QBitArray blank(image.height());
    for (int y = 0; y < image.height(); ++y)
        blank.setBit(y, isBlankRow(image, y));
    return richTextPages(blank, areaHeight);
}

QVector<QPair<int, int>> LEDImageDrawer::richTextPages(const QBitArray &blankRows, int areaHeight)
{
    QVector<QPair<int, int>> pages;
    const int height = blankRows.size();
    int s = -1;
    int c = -1;
    bool armed = true;
    for (int y = 0; y < height; ++y) {
        if (!blankRows.testBit(y)) {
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
    const bool preview = !sendMode;

    RichTextDrawing drawing;
    drawing.html = html;
    drawing.width = w;
    drawing.height = h;
    drawing.tall = continuousVertical(effect);
    drawing.textColour = QColor(info->color());
    drawing.background = backgroundColour;
    drawing.defaultFont = QGuiApplication::font().key();
    drawing.fontFamilies = QFontDatabase().families().size();
    const bool kept = richTextDrawings().find(&drawing);
    KAVRichTextDocument document;
    std::unique_ptr<RichTextRendering> rendering;
    if (!kept) {
        document.setDocumentMargin(0);
        const int pageHeight = drawing.tall ? KAVRichTextBudget::kTallPage : h;
        // A text beyond the layout's bounds is drawn as an empty one; the item keeps it.
        if (!document.setHtmlWithoutResources(html, w, pageHeight))
            return drawEmpty();
        withoutAntialiasing(&document);
        // Each block keeps what laying it out found (its runs of script and their glyphs): the
        // text is drawn a band and a page at a time, and each drawing of a block would find it
        // again for the whole block.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            block.layout()->setCacheEnabled(true);
        document.setPageSize(QSizeF(w, pageHeight));
        const QSizeF docSize = document.size();
        // Only the area's width of the document is ever shown: a wider document (a wide
        // table, a large border) is drawn to that width, never to its own.
        const int renderW = std::max(1, std::min(w, int(std::ceil(docSize.width()))));
        const int renderH = std::max(1, std::min(KAVRichTextBudget::kTallPage, int(std::ceil(docSize.height()))));
        rendering = std::make_unique<RichTextRendering>(&document, renderW, renderH, backgroundColour,
                                                        drawing.textColour);
        if (drawing.tall)
            drawing.pages.append(qMakePair(0, renderH - 1));
        else
            drawing.pages = richTextPages(rendering->blankRows(), h);
    }
    const QVector<QPair<int, int>> pages = drawing.pages;
    const int n = pages.size();

    // The slot of each page: the area's height, or for the vertical scrolling effects the
    // whole text at least the area's height.
    const int tallH = drawing.tall ? std::max(pages.first().second - pages.first().first + 1, h) : h;
    const int slotH = drawing.tall ? tallH : h;
    auto slotOf = [&](int i) { return QRect(0, i * slotH, w, slotH); };
    // The slots are drawn once and kept where they are small, or where they are sent.
    if (!kept && (!preview || qsizetype(w) * slotH * n * 4 <= kMaxKeptBytes)) {
        QImage pageSlots(w, slotH * n, QImage::Format_ARGB32);
        if (pageSlots.isNull())
            return false;
        pageSlots.fill(0);
        for (int i = 0; i < n; ++i)
            rendering->place(&pageSlots, pages.at(i), slotOf(i));
        drawing.pageSlots = pageSlots;
        richTextDrawings().keep(drawing);
    }
    const QImage pageSlots = drawing.pageSlots;

    m_frameCount = 1;
    int stripPages = n;
    if (drawing.tall) {
        m_contentHeight = tallH;
        stripPages = ceilDiv(tallH, h);
    } else if (continuousHorizontal(effect)) {
        m_contentWidth = n * w;
    } else {
        m_frameCount = n;
    }
    info->setPageCount(stripPages);
    if (info->currentPage() >= info->pageCount() || info->currentPage() < 0)
        info->setCurrentPage(0);

    if (!preview) {
        // The strip: the pageSlots as they are, or side by side for horizontal scrolling.
        if (!continuousHorizontal(effect)) {
            *out = pageSlots;
            return true;
        }
        QImage strip(n * w, h, QImage::Format_ARGB32);
        if (strip.isNull())
            return false;
        QPainter painter(&strip);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i < n; ++i)
            painter.drawImage(QPoint(i * w, 0), pageSlots, slotOf(i));
        painter.end();
        *out = strip;
        return true;
    }
    // The preview shows one page of the area's size: the very pixels the strip holds there
    // (the strip's rows past its end are 0 as a copy beyond an image's bounds gives them).
    const int page = info->currentPage();
    const QRect shownRows = drawing.tall ? QRect(0, page * h, w, h) : slotOf(page);
    QImage shown;
    if (!pageSlots.isNull()) {
        shown = pageSlots.copy(shownRows);
    } else {
        shown = QImage(w, h, QImage::Format_ARGB32);
        if (shown.isNull())
            return false;
        shown.fill(0);
        const int index = drawing.tall ? 0 : page;
        rendering->place(&shown, pages.at(index), slotOf(index).translated(0, -shownRows.top()));
    }
    if (shown.isNull())
        return false;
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
