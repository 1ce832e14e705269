#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QIODevice;

// A read-only xlsx workbook: the package is read once from a device, the worksheet list,
// shared strings and formats at once, each worksheet when asked. Every part is read in
// bounded memory and time; a part over a limit, malformed XML or a missing part leaves the
// workbook not loaded (or the worksheet unread).
class KAVWorkbook
{
public:
    // Limits that keep any file within bounded memory and time.
    static constexpr qint64 kMaxFileBytes = qint64(64) * 1024 * 1024;
    static constexpr qint64 kMaxPartBytes = qint64(64) * 1024 * 1024;
    static constexpr int kMaxSharedStrings = 1048576;
    static constexpr qint64 kMaxSharedChars = qint64(32) * 1024 * 1024;
    static constexpr int kMaxFormats = 65536;
    static constexpr int kMaxRow = 1048576;
    static constexpr int kMaxColumn = 16384;
    // At most this many cells are held while a worksheet is read.
    static constexpr int kMaxKeptCells = 1048576;

    enum class CellType { None, Number, Shared, Inline, Str, Bool, Error, Date };

    struct Cell
    {
        int row = 0; // 1-based
        int col = 0; // 1-based
        CellType type = CellType::None;
        QString value; // the value text (a shared string already resolved)
        int style = 0;
    };

    struct Range
    {
        int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0; // 1-based, as written
    };

    struct Format
    {
        QColor background; // invalid when the fill gives none
        QString horizontal;
        QString vertical;
        bool date = false;
    };

    struct Sheet
    {
        int maxRow = 0;
        int maxCol = 0;
        qint64 storedCells = 0; // every stored cell, kept or not
        // The largest row and column of the stored cells (with or without a value) inside
        // the part kept.
        int keptMaxRow = 0;
        int keptMaxCol = 0;
        QVector<Cell> cells;    // the kept ones, in document order
        QVector<Range> merges;  // in document order
    };

    // How many rows and columns (from the first) to keep, from the largest row and column.
    using Extent = std::function<void(int maxRow, int maxCol, int &keepRows, int &keepCols)>;

    explicit KAVWorkbook(QIODevice *device);
    ~KAVWorkbook();
    KAVWorkbook(const KAVWorkbook &) = delete;
    KAVWorkbook &operator=(const KAVWorkbook &) = delete;

    bool isLoadPackage() const { return m_loaded; }
    bool date1904() const { return m_date1904; }
    // The worksheets in workbook order (hidden ones too; chart sheets never).
    QStringList sheetNames() const;
    // Reads one worksheet by exact name; false when it is missing, malformed or over a limit.
    bool readSheet(const QString &name, const Extent &extent, Sheet &out) const;

    // The format of a cell's style index (a default format for an unknown index).
    Format format(int style) const;
    // A cell's text as the import shows it (dates, two decimals, booleans).
    QString cellText(const Cell &cell) const;

    // Helpers with no package behind them, public for the tests.
    static bool isDateFormatCode(const QString &code);
    static bool isBuiltinDateFormat(int id);
    static QString serialText(double serial, bool date1904);
    // "B12" → row 12, column 2; false for anything that is no reference within XFD1048576.
    static bool parseReference(const QStringRef &ref, int &row, int &col);

private:
    struct SheetEntry
    {
        QString name;
        QString part;
    };
    bool load();
    bool readPart(const QString &name, QByteArray &out) const;
    bool hasPart(const QString &name) const;
    bool readRelationships(const QString &part, QHash<QString, QPair<QString, QString>> &out) const;
    bool readWorkbook(const QString &part);
    bool readSharedStrings(const QString &part);
    bool readStyles(const QString &part);
    bool scanSheet(const QByteArray &xml, int keepRows, int keepCols, int cap, Sheet &out,
                   bool *overflow) const;

    QByteArray m_package;
    bool m_loaded = false;
    bool m_date1904 = false;
    QVector<SheetEntry> m_sheets;
    QStringList m_shared;
    QVector<Format> m_formats;
};
