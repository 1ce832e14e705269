/*
 * Renders the table into ARGB32 images, either the whole table as one picture or one page-high
 * window of it. drawTable decides which. With a page index it records the page size, and drawPage
 * asks pageBand for the rows that page shows, widened to whole merged ranges. Without one,
 * drawWhole writes each row as a ready-made pixel pattern. Both send non-opaque backgrounds and
 * texts through TableCanvas, which works in table coordinates and splits large images into bands a
 * QPainter can address. Both draw merged ranges last, over the cells they cover.
 */
#include "editors/KAVTableModel.h"

#include <QPainter>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Combined with each cell's alignment in the flags passed to QPainter::drawText, so a text wraps
// inside its cell.
constexpr int kWrapAnywhere = 0x2000;
// A QPainter cannot address pixels beyond this in either direction, so larger images are
// painted in bands of at most this size, each a view of the image's own pixels.
constexpr int kBand = 32767;

// Paints into an image in table coordinates: `origin` is the table point at the image's
// top-left pixel. Opaque fills are written straight into the pixels; everything else goes
// through one painter per band.
class TableCanvas
{
public:
    // Band counts are rounded up: an image 70000 pixels wide has (70000 + 32766) / 32767 = 3 bands
    // across, the last one 4466 wide. A band's painter and view are made only when something is
    // first painted on it.
    TableCanvas(QImage &image, QPoint origin) : m_image(image), m_origin(origin)
    {
        m_bandsX = (image.width() + kBand - 1) / kBand;
        m_bandsY = (image.height() + kBand - 1) / kBand;
        m_painters.resize(size_t(m_bandsX) * m_bandsY);
        m_views.resize(m_painters.size());
    }
    // m_painters is declared after m_views, so the painters are also destroyed before the images
    // they paint on.
    ~TableCanvas()
    {
        for (auto &p : m_painters) {
            if (p)
                p->end();
        }
    }

    void fill(const QRect &tableRect, const QColor &color)
    {
        const QRect r = tableRect.translated(-m_origin).intersected(m_image.rect());
        if (r.isEmpty())
            return;
        // An opaque colour needs no blending, so its QRgb goes straight into the scan lines. This
        // takes one QRgb per pixel, as the ARGB32 images from makeImage have. Any other colour,
        // invalid ones included, goes to the painters.
        if (color.isValid() && color.alpha() == 255) {
            const QRgb pixel = color.rgba();
            for (int y = r.top(); y <= r.bottom(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
                std::fill_n(line + r.left(), r.width(), pixel);
            }
            return;
        }
        forBands(r, [&color](QPainter *p, const QRect &local) { p->fillRect(local, color); });
    }

    void text(const QRect &tableRect, const tagCell &cell)
    {
        if (cell.text.isEmpty())
            return;
        // The rectangle is only tested for overlap, not clipped, so a text is laid out over its
        // whole cell even where the cell runs past the picture's edge.
        const QRect r = tableRect.translated(-m_origin);
        if (!r.intersects(m_image.rect()))
            return;
        forBands(r, [&cell](QPainter *p, const QRect &local) {
            // One painter serves every cell on its band, so clip, font and pen are set on each
            // call. The clip is switched off afterwards so later fills are not cut to this cell.
            p->setClipRect(local);
            p->setFont(cell.font);
            p->setPen(cell.textColor);
            p->drawText(local, cell.alignment | kWrapAnywhere, cell.text);
            p->setClipping(false);
        });
    }

private:
    template <typename Paint>
    void forBands(const QRect &r, Paint paint)
    {
        // Band indices are clamped to the bands that exist, as a text rectangle may reach past the
        // image. Each band gets the rectangle shifted by its own origin: a left edge of 40000
        // lands at 7233 in band 1.
        const int bx0 = std::max(0, r.left() / kBand), bx1 = std::min(m_bandsX - 1, r.right() / kBand);
        const int by0 = std::max(0, r.top() / kBand), by1 = std::min(m_bandsY - 1, r.bottom() / kBand);
        for (int by = by0; by <= by1; ++by) {
            for (int bx = bx0; bx <= bx1; ++bx)
                paint(painter(bx, by), r.translated(-bx * kBand, -by * kBand));
        }
    }

    QPainter *painter(int bx, int by)
    {
        const size_t i = size_t(by) * m_bandsX + bx;
        if (!m_painters[i]) {
            const int x = bx * kBand, y = by * kBand;
            const int w = std::min(kBand, m_image.width() - x), h = std::min(kBand, m_image.height() - y);
            // The view starts at the band's first pixel, 4 bytes each, and keeps the whole image's
            // bytesPerLine so every row lines up; painting the view paints the image itself.
            uchar *first = m_image.bits() + qsizetype(y) * m_image.bytesPerLine() + qsizetype(x) * 4;
            m_views[i] = QImage(first, w, h, m_image.bytesPerLine(), m_image.format());
            m_painters[i].reset(new QPainter(&m_views[i]));
        }
        return m_painters[i].get();
    }

    QImage &m_image;
    QPoint m_origin;
    int m_bandsX = 0;
    int m_bandsY = 0;
    std::vector<QImage> m_views;
    std::vector<std::unique_ptr<QPainter>> m_painters;
};

// The pixel QImage::fill gives for a colour in the format of our pictures.
QRgb filledPixel(const QColor &color)
{
    QImage one(1, 1, QImage::Format_ARGB32);
    one.fill(color);
    return one.pixel(0, 0);
}

void fillRows(QImage &image, int from, int to, QRgb pixel)
{
    // Rows from `from` up to but not including `to`, clamped to the image; when from is not below
    // to, nothing is written.
    for (int y = std::max(0, from); y < std::min(to, image.height()); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill_n(line, image.width(), pixel);
    }
}

bool makeImage(QImage &ret, int w, int h)
{
    // Sizes below 1 and pictures over kMaxImagePixels leave ret null. The product is taken in 64
    // bits, so 50000 × 50000 cannot overflow. An image of the right size and format is reused with
    // its old pixels, which the callers overwrite.
    if (w < 1 || h < 1 || qint64(w) * h > KAVTableModel::kMaxImagePixels) {
        ret = QImage();
        return false;
    }
    if (ret.size() != QSize(w, h) || ret.format() != QImage::Format_ARGB32)
        ret = QImage(w, h, QImage::Format_ARGB32);
    return !ret.isNull();
}

} // namespace

// The result keeps yOff + offset equal to the page's top in table pixels. yOff is where the start
// row's top grid line lies, and offset is how far below that the page begins. drawTable reaches
// this only with at least one row.
KAVTableModel::PageBand KAVTableModel::pageBand(int index, int pageHeight, int tableHeight) const
{
    PageBand b;
    const int gw = m_gridWidth;
    const int rows = m_rowHeights.size();
    const qint64 H = pageHeight;
    qint64 page = std::max(0, index);
    // An index past the table goes to its last page. A tableHeight of 250 with pages of 100 gives
    // page 2; 300 gives 300 / 100 − 1 = 2.
    if (page * H > tableHeight) {
        page = tableHeight / H;
        if (tableHeight % H == 0)
            page -= 1;
        page = std::max<qint64>(0, page);
    }
    b.page = int(page);
    const qint64 top = page * H;

    qint64 run = 0, before = 0;
    int start = rows - 1;
    // Each row counts with the grid line above it, so rows of 14 with a grid of 1 start at 15r. A
    // page top of 200 falls in row 13, with before = 195 and offset 5. If no row passes the top,
    // the last row is used.
    for (int r = 0; r < rows; ++r) {
        const qint64 next = run + m_rowHeights.at(r) + gw;
        if (next > top) {
            start = r;
            before = run;
            break;
        }
        run = next;
        if (r == rows - 1)
            before = run - m_rowHeights.at(r) - gw;
    }
    qint64 offset = top - before;
    const qint64 throughStart = before + m_rowHeights.at(start) + gw;
    int end = rows - 1;
    // Otherwise rows are added until the band passes the page bottom. With H 100 and offset 5, the
    // band 1 + 15k first exceeds 105 at k = 7, so the page shows rows 13 to 19.
    if (throughStart > top + H) {
        end = start;
    } else {
        qint64 band = gw;
        for (int r = start; r < rows; ++r) {
            band += m_rowHeights.at(r) + gw;
            if (band > H + offset) {
                end = r;
                break;
            }
        }
    }
    // Merges met in the rows from the start row down to the end row widen the band: one
    // pass over the merges in order of their first row, so the end row can grow as it goes.
    if (!m_merges.isEmpty()) {
        std::vector<int> order(size_t(m_merges.size()));
        for (int i = 0; i < m_merges.size(); ++i)
            order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return m_merges.at(a).row < m_merges.at(b).row; });
        const int scanFrom = start;
        int top = start;
        for (int i : order) {
            const tagMerge &m = m_merges.at(i);
            if (m.row > end)
                break;
            const int last = std::min(rows - 1, m.row + m.rowSpan - 1);
            // Merges ending above the band, with no columns, or starting right of the last column
            // leave the band unchanged. Each other merge pulls its top up and its end down; a
            // larger end lets later merges in.
            if (last < scanFrom || m.colSpan < 1 || m.col >= m_colWidths.size())
                continue;
            top = std::min(top, m.row);
            end = std::max(end, last);
        }
        // Rows added above keep the page at the same table pixel: a merge starting at row 10 with
        // start 13 adds 3 × 15 = 45 to offset.
        for (int r = top; r < start; ++r)
            offset += m_rowHeights.at(r) + gw;
        start = top;
    }
    qint64 yOff = 0, band = gw;
    for (int r = 0; r < start; ++r)
        yOff += m_rowHeights.at(r) + gw;
    for (int r = start; r <= end; ++r)
        band += m_rowHeights.at(r) + gw;
    b.startRow = start;
    b.endRow = end;
    b.offset = int(offset);
    b.yOff = int(yOff);
    b.bandHeight = int(band);
    return b;
}

void KAVTableModel::drawTable(QImage &ret, int rcWidth, int &rcHeight, int showWay, int index)
{
    if (index >= 0) {
        m_rectWidth = rcWidth;
        m_rectHeight = rcHeight;
    }
    const int H = m_rectHeight;
    QSize size = tableSize();
    const bool empty = m_rowHeights.isEmpty() || m_colWidths.isEmpty();
    // With showWay 17 or 18 and a table at least one page tall, two pixel rows are added below the
    // table.
    const bool strip = !empty && size.height() >= H && (showWay == 17 || showWay == 18);
    if (strip)
        size.setHeight(size.height() + 2);
    // rcHeight returns -1 for a table with no rows or no columns; such a table draws as plain
    // black at the recorded page size.
    rcHeight = empty ? -1 : size.height();
    if (empty) {
        if (makeImage(ret, m_rectWidth, m_rectHeight))
            ret.fill(Qt::black);
        return;
    }
    if (index < 0)
        drawWhole(ret, size, strip);
    else
        drawPage(ret, size, index);
}

void KAVTableModel::drawWhole(QImage &ret, QSize size, bool strip)
{
    // Whatever the table's own height above this, the picture is as high as a table can be.
    const bool tall = size.height() > 32767;
    const int height = tall ? kMaxExtent : size.height();
    if (!makeImage(ret, size.width(), height))
        return;
    const QRgb gridPixel = filledPixel(m_gridColor);

    const int rows = m_rowHeights.size(), cols = m_colWidths.size();
    std::vector<quint8> merged;
    if (!m_merges.isEmpty()) {
        // Marks every cell inside a merge, with columns clipped to the table, so the row pass
        // leaves those cells to the merges drawn at the end.
        merged.assign(size_t(rows) * cols, 0);
        for (const tagMerge &m : m_merges) {
            for (int r = m.row; r < std::min(rows, m.row + m.rowSpan); ++r)
                std::fill_n(merged.begin() + qsizetype(r) * cols + m.col,
                            std::max(0, std::min(cols, m.col + m.colSpan) - m.col), quint8(1));
        }
    }
    // Each row's pixels are one line (grid colour and the opaque backgrounds) written once
    // per pixel row; other backgrounds and the texts are painted over it.
    TableCanvas canvas(ret, QPoint(0, 0));
    const int gw = m_gridWidth;
    std::vector<QRgb> pattern(size_t(size.width()));
    int y = gw;
    fillRows(ret, 0, gw, gridPixel);
    for (int r = 0; r < rows && y < height; ++r) {
        const int h = m_rowHeights.at(r);
        const QVector<tagCell *> &line = m_cells.at(r);
        // The pattern starts as grid colour; each unmerged opaque background is laid at its
        // columns, clipped to the picture width. Any other background marks the row as blended.
        std::fill(pattern.begin(), pattern.end(), gridPixel);
        bool blended = false;
        int x = gw;
        for (int c = 0; c < cols; ++c) {
            const int w = m_colWidths.at(c);
            const QColor &back = line.at(c)->backColor;
            if (merged.empty() || !merged[size_t(r) * cols + c]) {
                if (back.isValid() && back.alpha() == 255)
                    std::fill_n(pattern.begin() + x, std::min(w, size.width() - x), back.rgba());
                else
                    blended = true;
            }
            x += w + gw;
        }
        const int bottom = std::min(height, y + h);
        for (int py = y; py < bottom; ++py)
            std::copy(pattern.begin(), pattern.end(), reinterpret_cast<QRgb *>(ret.scanLine(py)));
        fillRows(ret, bottom, std::min(height, y + h + gw), gridPixel);
        x = gw;
        for (int c = 0; c < cols; ++c) {
            const int w = m_colWidths.at(c);
            if (merged.empty() || !merged[size_t(r) * cols + c]) {
                const QRect rect(x, y, w, h);
                // In a blended row, non-opaque backgrounds are painted over the grid colour left
                // in the pattern, and opaque ones are written again unchanged.
                if (blended)
                    canvas.fill(rect, line.at(c)->backColor);
                canvas.text(rect, *line.at(c));
            }
            x += w + gw;
        }
        y += h + gw;
    }
    // Everything below the last row drawn is grid colour, including the whole tail of a picture
    // cut at its height limit.
    fillRows(ret, y, height, gridPixel);
    // Below the table's bottom grid line; a tall picture's bottom comes from its lower band,
    // which the strip does not reach.
    if (strip && !tall)
        fillRows(ret, height - 2, height, qRgb(0, 0, 0));
    for (const tagMerge &m : m_merges) {
        const QRect rect = cellRect(m);
        // Merges starting below the picture are skipped; the canvas keeps the rest inside it.
        if (rect.top() >= height)
            continue;
        const tagCell &anchor = *m_cells.at(m.row).at(m.col);
        canvas.fill(rect, anchor.backColor);
        canvas.text(rect, anchor);
    }
}

void KAVTableModel::drawPage(QImage &ret, QSize size, int index)
{
    const int H = m_rectHeight;
    if (H < 1) {
        ret = QImage();
        return;
    }
    const PageBand band = pageBand(index, H, size.height());
    if (!makeImage(ret, size.width(), H))
        return;
    // The page is the band's window at its offset; rows past the band stay transparent.
    ret.fill(0);
    // Only the bandHeight − offset pixel rows the band reaches get grid colour.
    fillRows(ret, 0, band.bandHeight - band.offset, filledPixel(m_gridColor));

    const int rows = m_rowHeights.size(), cols = m_colWidths.size();
    const int gw = m_gridWidth;
    // The origin is the page top, so cell rectangles are given in table coordinates, as in
    // drawWhole.
    TableCanvas canvas(ret, QPoint(0, band.yOff + band.offset));
    // Which merge covers each cell of the band, the first in list order winning.
    const int bandRows = band.endRow - band.startRow + 1;
    std::vector<int> owner;
    std::vector<int> met;
    std::vector<quint8> seen(size_t(m_merges.size()), 0);
    if (!m_merges.isEmpty()) {
        owner.assign(size_t(bandRows) * cols, -1);
        // Marking runs from last to first, so where merges overlap, the earlier one in the list is
        // left in place. Each merge is clipped to the band's rows and the table's columns.
        for (int i = m_merges.size() - 1; i >= 0; --i) {
            const tagMerge &m = m_merges.at(i);
            const int r0 = std::max(m.row, band.startRow), r1 = std::min(m.row + m.rowSpan - 1, band.endRow);
            const int c0 = std::max(0, m.col), c1 = std::min(cols - 1, m.col + m.colSpan - 1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    owner[size_t(r - band.startRow) * cols + c] = i;
        }
    }
    int y = band.yOff + gw;
    for (int r = band.startRow; r <= band.endRow && r < rows; ++r) {
        const int h = m_rowHeights.at(r);
        int x = gw;
        const QVector<tagCell *> &line = m_cells.at(r);
        for (int c = 0; c < cols; ++c) {
            const int w = m_colWidths.at(c);
            const int id = owner.empty() ? -1 : owner[size_t(r - band.startRow) * cols + c];
            if (id < 0) {
                const QRect rect(x, y, w, h);
                canvas.fill(rect, line.at(c)->backColor);
                canvas.text(rect, *line.at(c));
            } else if (!seen[size_t(id)]) {
                seen[size_t(id)] = 1;
                met.push_back(id);
            }
            x += w + gw;
        }
        y += h + gw;
    }
    for (int id : met) {
        const tagMerge &m = m_merges.at(id);
        const tagCell &anchor = *m_cells.at(m.row).at(m.col);
        const QRect rect = cellRect(m);
        canvas.fill(rect, anchor.backColor);
        canvas.text(rect, anchor);
    }
}
