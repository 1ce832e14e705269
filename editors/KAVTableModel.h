#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QModelIndexList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include "model/KAVSheetTable.h"

class KAVInfo;
class KAVWorkbook;

// One cell of a table: a heap record, owned by the model.
struct tagCell
{
    QString text;
    int alignment = 132; // horizontal and vertical centre
    QColor textColor;
    QColor backColor;
    QFont font;

    tagCell();
};

// A merged block: the anchor cell (row, col) and how many rows and columns it covers.
struct tagMerge
{
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;

    bool contains(int r, int c) const
    {
        return row <= r && r < row + rowSpan && col <= c && c < col + colSpan;
    }
};

// The table of a sheet area: cells, line sizes in screen pixels, merged blocks and the
// grid colour. It is the item model of the table editor, the writer and reader of the
// table document and the painter of the sheet's picture.
class KAVTableModel : public QAbstractTableModel, public KAVSheetTable
{
    Q_OBJECT
public:
    // Every road into a table keeps it within these: the running height (grid line, then
    // each row plus its grid line) and the running width stay within kMaxExtent pixels,
    // the table holds at most kMaxCells cells, and its document stays within what an
    // item's packed field is read back up to (KAVSheetTable::maxDocumentBytes), so what a
    // table holds is what is saved and read again. kMaxCells default cells fit there.
    static constexpr int kMaxExtent = 65534;
    static constexpr int kMaxCells = 384000;
    // One draw never makes an image of more pixels than this (1 GiB of ARGB32).
    static constexpr qint64 kMaxImagePixels = qint64(1) << 28;
    explicit KAVTableModel(QObject *parent = nullptr);
    ~KAVTableModel() override;

    // The table of a sheet item; null for other items.
    static KAVTableModel *of(const KAVInfo *item);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVector<int> &colWidths() { return m_colWidths; }
    const QVector<int> &colWidths() const { return m_colWidths; }
    QVector<int> &rowHeights() { return m_rowHeights; }
    const QVector<int> &rowHeights() const { return m_rowHeights; }
    QVector<tagMerge> &merges() { return m_merges; }
    const QVector<tagMerge> &merges() const { return m_merges; }
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &color);
    int gridWidth() const { return m_gridWidth; }
    int rectWidth() const { return m_rectWidth; }
    int rectHeight() const { return m_rectHeight; }
    void setRectWidth(int width);
    void setRectHeight(int height);
    // Fits one row's height to its text, as far as the table's height limit leaves room.
    int autoRowHeight(int row);
    // Fits every row, from the top, within the height limit; says how many rows could not
    // be made as tall as their text needs. The rows left short.
    int fitRowHeights();
    QSize tableSize() const;
    QRect cellRect(const tagMerge &block) const;
    tagMerge *mergeAt(int row, int col);
    const tagCell *cell(int row, int col) const;
    QFont defaultFont() const { return m_defaultFont; }

    // Moves on every change of what the table document holds, so a holder of the
    // document's text knows when to write it again.
    quint64 changeCount() const override { return m_changes; }
    bool hasCells() const override { return !m_rowHeights.isEmpty() || !m_colWidths.isEmpty(); }
    QString cutNote() const override;

    // The size of documentData() in bytes, worked out without writing it.
    qint64 documentSize() const;
    // A size the document never passes whatever line sizes are set and wherever merges
    // move: what the limit on the document is held against.
    qint64 documentBound() const;

    // The rows one page of drawTable paints: the first and last row of the band, how far
    // the page starts below the band's top, and the page number after clamping.
    struct PageBand
    {
        int page = 0;
        int startRow = 0;
        int endRow = 0;
        int offset = 0;
        int yOff = 0;       // height of the rows above the band
        int bandHeight = 0; // grid line plus each band row and its grid line
    };
    // For a table with rows and columns and a page height of at least 1.
    PageBand pageBand(int index, int pageHeight, int tableHeight) const;

public slots:
    void newSheet(int rows, int cols);
    void addRow(int row, int count);
    void addColumn(int col, int count);
    void deleteRow(int row, int count);
    void deleteColumn(int col, int count);
    tagMerge *mergeCells(QModelIndexList list);
    void splitCells(QModelIndexList list);
    // A line is made only as large as the table's extent limit leaves room for: the size
    // it got.
    int setColWidth(int index, int width);
    int setRowHeight(int index, int Height);
    QByteArray documentData() const override;
    void setDocumentData(const QString &data) override;
    virtual void drawTable(QImage &ret, int rcWidth, int &rcHeight, int showWay, int index = -1);
    void loadExcel(QString path);
    void readSheet(QString sheetName);

public:
    // The worksheet names of the workbook loadExcel opened, for choosers (names may hold ",").
    QStringList sheetNames() const { return m_sheetNames; }
    bool hasWorkbook() const { return m_workbook != nullptr; }
    // An import fits its rows to their texts (as the table editor does) and keeps the rows
    // that fit the height limit at those heights; off, imported rows are 14 pixels high.
    void setFitImportedRows(bool on) { m_fitImportedRows = on; }

signals:
    void message(QString msg);
    void findSheets(QString sheets);
    void loadSuccess(bool bResetRowColumn);

private:
    tagCell *newCell() const;
    void clearTable();
    void touched() { ++m_changes; }
    // The height a row's texts need, the limit left aside.
    int textHeight(int row) const;
    // Fits a row within the height limit, given the table's running height (updated);
    // false when the row stays shorter than its text.
    bool fitRow(int row, qint64 &extent);
    // The running extent of the lines (grid line, then each line and its grid line).
    qint64 extentOf(const QVector<int> &sizes) const;
    // How many lines of the given size still fit after the existing ones.
    int rowsThatFit(int height) const;
    int columnsThatFit(int width) const;
    // The document's size (exact, or its bound) from the cells, merges and lines.
    qint64 measuredSize(bool bound) const;
    // Whether a document bound may grow by more bytes; tells the operator when it may not.
    bool roomFor(qint64 bound, qint64 more);
    // Drops rows from the bottom (their merges cut back) until the document fits the
    // limit; the rows kept. Inside a model reset only.
    int fitDocument();
    // Drops the rows from keep on, their merges cut back. Inside a model reset only.
    void cutRows(int keep);
    // Fits every row to its text from the top; the rows that no longer fit the height
    // limit go. The rows kept. Inside a model reset only.
    int keepFittedRows();
    void insertColumns(int col, int count, int width);
    void drawWhole(QImage &ret, QSize size, bool strip);
    void drawPage(QImage &ret, QSize size, int index);
    void releaseWorkbook();

    int m_gridWidth = 1;
    QVector<QVector<tagCell *>> m_cells;
    QVector<int> m_colWidths;
    QVector<int> m_rowHeights;
    QVector<tagMerge> m_merges;
    QColor m_gridColor;
    int m_rectWidth = 0;
    int m_rectHeight = 0;
    KAVWorkbook *m_workbook = nullptr;
    QString m_workbookName; // the file name of the workbook held, for the messages
    QStringList m_sheetNames;
    QFont m_defaultFont;
    int m_defaultPixelSize = 13;
    quint64 m_changes = 0;
    // documentBound() as it was at change count m_boundSeen.
    mutable qint64 m_bound = 0;
    mutable quint64 m_boundSeen = ~quint64(0);
    // The rows and columns the last document read kept, when it was cut to the limits.
    QSize m_readCut;
    bool m_fitImportedRows = false;
};
