/*
 * Connects a QML text area to its QTextDocument. QML pushes cursor and selection positions, and
 * every format getter and setter works through a cursor that textCursor() rebuilds from them.
 * Setters merge a format into the selection, or into the word under the cursor when nothing is
 * selected, then emit their change signal; moving the cursor emits all of them through reset() so
 * bindings reread the new place. Table, cell and page operations act on the table under the cursor
 * or on the whole document. load() hands a file's decoded text out through loaded(), while
 * toHtml() and safeHtml() prepare the stored and shown forms.
 */
#include "editors/DocumentHandler.h"

#include <QFile>
#include <QQmlEngine>
#include <QQmlFile>
#include <QQuickTextDocument>
#include <QTextCharFormat>
#include <QTextCodec>
#include <QTextDocument>
#include <QTextTable>

#include "model/KAVRichTextBudget.h"
#include "render/KAVRichTextDocument.h"

#include <algorithm>

DocumentHandler::DocumentHandler(QObject *parent) : QObject(parent) {}

// Registers the type for QML as DocumentHandler in module tool.kav.texteditor 1.0; it has to run
// before QML importing that module is loaded.
void DocumentHandler::registerQmlType()
{
    qmlRegisterType<DocumentHandler>("tool.kav.texteditor", 1, 0, "DocumentHandler");
}

QQuickTextDocument *DocumentHandler::document() const
{
    return m_document;
}

void DocumentHandler::setDocument(QQuickTextDocument *document)
{
    if (document == m_document)
        return;
    m_document = document;
    emit documentChanged();
}

void DocumentHandler::setTextDocument(QTextDocument *document)
{
    m_plainDocument = document;
}

QTextDocument *DocumentHandler::textDocument() const
{
    // A document wrapped by QML takes precedence over one given with setTextDocument().
    if (m_document)
        return m_document->textDocument();
    return m_plainDocument;
}

void DocumentHandler::setCursorPosition(int position)
{
    if (position == m_cursorPosition)
        return;
    m_cursorPosition = position;
    // Only cursor moves refresh every format property; the selection setters emit just their own
    // signal.
    reset();
    emit cursorPositionChanged();
}

void DocumentHandler::setSelectionStart(int position)
{
    if (position == m_selectionStart)
        return;
    m_selectionStart = position;
    emit selectionStartChanged();
}

void DocumentHandler::setSelectionEnd(int position)
{
    if (position == m_selectionEnd)
        return;
    m_selectionEnd = position;
    emit selectionEndChanged();
}

QTextCursor DocumentHandler::textCursor() const
{
    QTextDocument *doc = textDocument();
    if (!doc)
        return QTextCursor();
    // QML may hand over positions of a text that has just become shorter.
    const int last = std::max(0, doc->characterCount() - 1);
    const auto clamp = [last](int p) { return std::min(std::max(p, 0), last); };
    QTextCursor cursor(doc);
    // A selection keeps its anchor at the start value, which may lie after the end value for a
    // backward selection.
    if (m_selectionStart != m_selectionEnd) {
        cursor.setPosition(clamp(m_selectionStart));
        cursor.setPosition(clamp(m_selectionEnd), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(clamp(m_cursorPosition));
    }
    return cursor;
}

QTextCharFormat DocumentHandler::charFormat() const
{
    return textCursor().charFormat();
}

void DocumentHandler::mergeFormatOnWordOrSelection(const QTextCharFormat &format)
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return;
    // With nothing selected the format goes to the whole word under the cursor.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
}

void DocumentHandler::reset()
{
    // Vertical alignment and column width are announced only inside a table, since both read the
    // current cell.
    const bool inTable = isTable();
    emit fontFamilyChanged();
    emit alignmentChanged();
    emit boldChanged();
    emit italicChanged();
    emit underlineChanged();
    emit fontSizeChanged();
    emit textColorChanged();
    emit charSpacingChanged();
    emit lineHeightChanged();
    if (inTable)
        emit verticalAlignmentChanged();
    emit isTableChanged();
    emit tableColorChanged();
    emit textBackColorChanged();
    if (inTable)
        emit columnWidthChanged();
}

// --- character formats -----------------------------------------------------------------------

QColor DocumentHandler::textColor()
{
    QTextCursor cursor = textCursor();
    // Without a document the color reported is red, as for the background and table colors.
    if (cursor.isNull())
        return QColor(Qt::red);
    QColor color = cursor.charFormat().foreground().color();
    if (color == QColor(Qt::black)) {
        QTextCharFormat red;
        red.setForeground(QBrush(Qt::red));
        mergeFormatOnWordOrSelection(red);
        color = textCursor().charFormat().foreground().color();
    }
    return color;
}

void DocumentHandler::setTextColor(const QColor &color)
{
    if (textCursor().isNull())
        return;
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    mergeFormatOnWordOrSelection(format);
    emit textColorChanged();
}

QColor DocumentHandler::textBackColor() const
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return QColor(Qt::red);
    return cursor.charFormat().background().color();
}

void DocumentHandler::setTextBackColor(const QColor &color)
{
    if (textCursor().isNull())
        return;
    QTextCharFormat format;
    format.setBackground(QBrush(color));
    mergeFormatOnWordOrSelection(format);
    emit textBackColorChanged();
}

QString DocumentHandler::fontFamily() const
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return QString();
    return cursor.charFormat().font().family();
}

void DocumentHandler::setFontFamily(const QString &family)
{
    if (textCursor().isNull())
        return;
    QTextCharFormat format;
    format.setFontFamily(family);
    // Both font setters also turn antialiasing off for the text they change.
    format.setFontStyleStrategy(QFont::NoAntialias);
    mergeFormatOnWordOrSelection(format);
    emit fontFamilyChanged();
}

bool DocumentHandler::bold() const
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return false;
    return cursor.charFormat().fontWeight() == QFont::Bold;
}

void DocumentHandler::setBold(bool bold)
{
    if (textCursor().isNull())
        return;
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    mergeFormatOnWordOrSelection(format);
    emit boldChanged();
}

bool DocumentHandler::italic() const
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return false;
    return cursor.charFormat().fontItalic();
}

void DocumentHandler::setItalic(bool italic)
{
    if (textCursor().isNull())
        return;
    QTextCharFormat format;
    format.setFontItalic(italic);
    mergeFormatOnWordOrSelection(format);
    emit italicChanged();
}

bool DocumentHandler::underline() const
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return false;
    return cursor.charFormat().fontUnderline();
}

void DocumentHandler::setUnderline(bool underline)
{
    if (textCursor().isNull())
        return;
    QTextCharFormat format;
    format.setUnderlineStyle(underline ? QTextCharFormat::SingleUnderline
                                       : QTextCharFormat::NoUnderline);
    mergeFormatOnWordOrSelection(format);
    emit underlineChanged();
}

int DocumentHandler::charSpacing() const
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return 0;
    // Character spacing is kept as the font's word spacing.
    return int(cursor.charFormat().fontWordSpacing());
}

void DocumentHandler::setCharSpacing(int spacing)
{
    if (textCursor().isNull())
        return;
    QTextCharFormat format;
    format.setFontWordSpacing(spacing);
    mergeFormatOnWordOrSelection(format);
    emit charSpacingChanged();
}

double DocumentHandler::fontSize() const
{
    QTextCursor cursor = textCursor();
    // 16 points is reported when there is no document.
    if (cursor.isNull())
        return 16.0;
    return cursor.charFormat().fontPointSize();
}

void DocumentHandler::setFontSize(double size)
{
    if (size <= 0 || textCursor().isNull())
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    format.setFontStyleStrategy(QFont::NoAntialias);
    mergeFormatOnWordOrSelection(format);
    emit fontSizeChanged();
}

// --- block formats ---------------------------------------------------------------------------

Qt::Alignment DocumentHandler::alignment() const
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return Qt::AlignLeft;
    return cursor.blockFormat().alignment();
}

void DocumentHandler::setAlignment(Qt::Alignment alignment)
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return;
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
    emit alignmentChanged();
}

int DocumentHandler::lineHeight() const
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return 0;
    return int(cursor.blockFormat().lineHeight());
}

void DocumentHandler::setLineHeight(int height)
{
    QTextCursor cursor = textCursor();
    // Line height changes only with a selection; with LineDistanceHeight the given pixels are
    // added between lines.
    if (cursor.isNull() || !cursor.hasSelection())
        return;
    QTextBlockFormat format;
    format.setLineHeight(height, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
    emit lineHeightChanged();
}

// --- the page --------------------------------------------------------------------------------

int DocumentHandler::pageWidth() const
{
    QTextDocument *doc = textDocument();
    return doc ? int(doc->pageSize().width()) : 0;
}

void DocumentHandler::setPageWidth(int width)
{
    // Each page setter keeps the other dimension as it is.
    if (QTextDocument *doc = textDocument())
        doc->setPageSize(QSizeF(width, doc->pageSize().height()));
}

int DocumentHandler::pageHeight() const
{
    QTextDocument *doc = textDocument();
    return doc ? int(doc->pageSize().height()) : 0;
}

void DocumentHandler::setPageHeight(int height)
{
    if (QTextDocument *doc = textDocument())
        doc->setPageSize(QSizeF(doc->pageSize().width(), height));
}

// --- tables ----------------------------------------------------------------------------------

bool DocumentHandler::isTable() const
{
    QTextCursor cursor = textCursor();
    return !cursor.isNull() && cursor.currentTable();
}

QColor DocumentHandler::tableColor() const
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (!table)
        return QColor(Qt::red);
    return table->format().borderBrush().color();
}

void DocumentHandler::setTableColor(const QColor &color)
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (!table)
        return;
    QTextTableFormat format = table->format();
    format.setBorderBrush(QBrush(color));
    table->setFormat(format);
}

int DocumentHandler::verticalAlignment() const
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (!table)
        return 4;
    const int v = table->cellAt(cursor).format().verticalAlignment();
    // Values follow QTextCharFormat::VerticalAlignment: 3 AlignMiddle, 4 AlignTop, 5 AlignBottom;
    // any other value, and no table, read as 4.
    return (v == 3 || v == 5) ? v : 4;
}

void DocumentHandler::setVerticalAlignment(int alignment)
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    // Only 3, 4 and 5 are accepted.
    if (!table || alignment < 3 || alignment > 5)
        return;
    QTextTableCell cell = table->cellAt(cursor);
    QTextCharFormat format = cell.format();
    format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(alignment));
    cell.setFormat(format);
    emit verticalAlignmentChanged();
}

int DocumentHandler::columnWidth() const
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (!table)
        return 0;
    const QVector<QTextLength> widths = table->format().columnWidthConstraints();
    if (widths.isEmpty())
        return 0;
    const int column = table->cellAt(cursor).column();
    // A column past the last width constraint reads the last one; a table with no constraints
    // reads 0.
    return int(widths.at(std::min(column, widths.size() - 1)).rawValue());
}

void DocumentHandler::setColumnWidth(int width)
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (!table)
        return;
    const int column = table->cellAt(cursor).column();
    QTextTableFormat format = table->format();
    QVector<QTextLength> widths = format.columnWidthConstraints();
    // Columns in between that had no constraint get default-constructed lengths.
    if (column >= widths.size())
        widths.resize(column + 1);
    widths[column] = QTextLength(QTextLength::FixedLength, width);
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
}

void DocumentHandler::insertTable(int row, int col, const QColor &color)
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull() || row < 1 || col < 1)
        return;
    const qreal page = cursor.document()->pageSize().width();
    // Narrower pages leave a column no whole pixel.
    if (page <= 10 + col)
        return;
    QTextTableFormat format;
    format.setBorder(1.0);
    format.setBorderBrush(QBrush(color));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setWidth(QTextLength(QTextLength::FixedLength, page - 10));
    format.setMargin(0);
    format.setCellPadding(0);
    format.setCellSpacing(-1);
    format.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The table is 10 pixels narrower than the page and its columns share that width, the last
    // taking the remainder: a 300-pixel page with 7 columns gives 290, six of 41 and a last of 44.
    const int total = int(page - 10);
    const int per = total / col;
    QVector<QTextLength> widths;
    for (int i = 0; i < col - 1; ++i)
        widths.append(QTextLength(QTextLength::FixedLength, per));
    widths.append(QTextLength(QTextLength::FixedLength, per + total % per));
    format.setColumnWidthConstraints(widths);
    cursor.insertTable(row, col, format);
}

void DocumentHandler::modifyTable(int type, int count)
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (!table || count < 1)
        return;
    const QTextTableCell cell = table->cellAt(cursor);
    // Type 0 removes rows and 1 removes columns, 2 and 3 insert them at the cell's place, other
    // types do nothing; removals stop at the table's edge, so 5 rows, cell row 3 and count 4
    // remove 2 rows.
    switch (type) {
    case 0:
        table->removeRows(cell.row(), std::min(count, table->rows() - cell.row()));
        break;
    case 1:
        table->removeColumns(cell.column(), std::min(count, table->columns() - cell.column()));
        break;
    case 2:
        table->insertRows(cell.row(), count);
        break;
    case 3:
        table->insertColumns(cell.column(), count);
        break;
    default:
        break;
    }
}

void DocumentHandler::mergeCell(int rows, int cols)
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (!table)
        return;
    const QTextTableCell cell = table->cellAt(cursor);
    // rows and cols count cells beyond the current one and are clamped to the table: from row 2 of
    // a 4-row table, rows 5 merges min(6, 2) = 2 rows.
    const int numRows = std::min(std::max(rows, 0) + 1, table->rows() - cell.row());
    const int numCols = std::min(std::max(cols, 0) + 1, table->columns() - cell.column());
    table->mergeCells(cell.row(), cell.column(), numRows, numCols);
}

void DocumentHandler::splitCell()
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (!table)
        return;
    // The cell's own spans: the cell stays as it is.
    const QTextTableCell cell = table->cellAt(cursor);
    table->splitCell(cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan());
}

void DocumentHandler::deleteTable()
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.isNull() ? nullptr : cursor.currentTable();
    if (table)
        table->removeColumns(0, table->columns());
}

void DocumentHandler::setBackground()
{
    QTextDocument *doc = textDocument();
    if (!doc)
        return;
    // The whole document gets a black background, whatever is selected.
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setBackground(QBrush(Qt::black));
    cursor.mergeCharFormat(format);
    emit textBackColorChanged();
}

// --- the stored form and files ---------------------------------------------------------------

QString DocumentHandler::toHtml() const
{
    QTextDocument *doc = textDocument();
    if (!doc)
        return QString();
    // The result is not HTML but the document's HTML as UTF-8 in base64url, which is plain ASCII
    // and so reads correctly as Latin-1.
    return QString::fromLatin1(doc->toHtml().toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QString DocumentHandler::safeHtml(const QString &html)
{
    // The text area lays its text out on one page as tall as the text.
    const QTextDocument *doc = textDocument();
    KAVRichTextBudget::Verdict verdict = KAVRichTextBudget::Verdict::Fits;
    // Any verdict other than Fits from withoutResources produces a refusal text.
    const QString safe = KAVRichTextDocument::withoutResources(html, doc ? doc->defaultFont() : QFont(), &verdict);
    // The stored text is never touched here: the editor learns that it cannot show it.
    const QString refusal = verdict == KAVRichTextBudget::Verdict::Fits
                                ? QString()
                                : tr("%1 The editor does not open it, and the area keeps its text as it is stored.")
                                      .arg(KAVRichTextBudget::message(verdict));
    // refusalChanged fires only when the refusal text changes, while error is emitted on every
    // refused call.
    if (refusal != m_refusal) {
        m_refusal = refusal;
        emit refusalChanged();
    }
    if (!refusal.isEmpty())
        emit error(refusal);
    return safe;
}

void DocumentHandler::load(const QString &filePath)
{
    // The same path is never read twice, and the path is stored even when the file cannot be read,
    // so asking again for it does nothing.
    if (filePath == m_filePath)
        return;
    const QString fileName = QQmlFile::urlToLocalFileOrQrc(filePath);
    QFile file(fileName);
    if (!fileName.isEmpty() && file.exists() && file.open(QFile::ReadOnly)) {
        const QByteArray data = file.readAll();
        // The codec is chosen from the HTML's own charset declaration; the document is marked
        // unmodified before loaded() hands out the text, and reset() then refreshes every format
        // property.
        QTextCodec *codec = QTextCodec::codecForHtml(data);
        if (QTextDocument *doc = textDocument())
            doc->setModified(false);
        emit loaded(codec->toUnicode(data));
        reset();
    }
    m_filePath = filePath;
    emit filePathChanged();
}
