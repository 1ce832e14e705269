/*
 * Exercises KAVTableModel as a Qt item model: sheet sizing from an area width, cell data by role,
 * header labels, row and column edits, merges that follow those edits, the pixel limits of the
 * table, notifications and a long run of random edits. Most cases build a model and give it a
 * known grid with setRectWidth or newSheet. They then act through the public API, or by name
 * through QMetaObject::invokeMethod, and compare geometry, merges or document text.
 * tablechecks::invariantFault returns an empty string when the model's internal rules hold, so
 * structural cases end by comparing it with QString().
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "TableChecks.h"

// Registers QVector<int> with the meta-type system so test data columns, QFETCH and
// QVariant::value can carry the row heights, column widths and dataChanged role lists compared
// below.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

// Builds a tagMerge value from an anchor row and column and its two spans, for calls such as
// cellRect that take a merge directly rather than a list of cells.
tagMerge block(int r, int c, int rs, int cs)
{
    tagMerge m;
    m.row = r;
    m.col = c;
    m.rowSpan = rs;
    m.colSpan = cs;
    return m;
}

// Writes each merge as row,col,rowSpan,colSpan and joins them with spaces in the order merges()
// holds them, so a whole merge list compares as one string; a table without merges gives an empty
// string.
QString mergesText(const KAVTableModel &m)
{
    QStringList out;
    for (const tagMerge &g : m.merges())
        out << QStringLiteral("%1,%2,%3,%4").arg(g.row).arg(g.col).arg(g.rowSpan).arg(g.colSpan);
    return out.join(QLatin1Char(' '));
}

// Lists the index of each cell in the rs by cs block anchored at row r, column c, row by row, for
// mergeCells to merge exactly that block; zero or negative spans give an empty list.
QModelIndexList blockList(const KAVTableModel &m, int r, int c, int rs, int cs)
{
    QModelIndexList list;
    for (int y = r; y < r + rs; ++y)
        for (int x = c; x < c + cs; ++x)
            list << m.index(y, x);
    return list;
}

} // namespace

class TestTableModel : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives an area width, the requested size, and the size and first column width
    // newSheet should produce. The widths fit the area less one grid pixel per column plus one,
    // divided by the column count, with 13 as the floor: 405 with 4 columns leaves 400 / 4 = 100,
    // 200 with 3 leaves 196 / 3 = 65, and 200 with one leaves 198. The budget case keeps 96 rows
    // of 4000 columns, 384000 cells.
    void newSheetSizes_data()
    {
        QTest::addColumn<int>("rectWidth");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("wantRows");
        QTest::addColumn<int>("wantCols");
        QTest::addColumn<int>("width");
        QTest::newRow("two columns in 20 pixels: the minimum") << 20 << 2 << 2 << 2 << 2 << 13;
        QTest::newRow("four in 405") << 405 << 1 << 4 << 1 << 4 << 100;
        QTest::newRow("no columns asked: one") << 200 << 3 << 0 << 3 << 1 << 198;
        QTest::newRow("negative columns: one") << 200 << 3 << -4 << 3 << 1 << 198;
        QTest::newRow("negative rows: none") << 200 << -1 << 3 << 0 << 3 << 65;
        QTest::newRow("rows up to the height limit") << 200 << 100000 << 3 << 4368 << 3 << 65;
        QTest::newRow("columns up to the width limit") << 0 << 1 << 100000 << 1 << 4680 << 13;
        QTest::newRow("rows cut by the cell budget") << 0 << 4000 << 4000 << 96 << 4000 << 13;
    }
    void newSheetSizes()
    {
        QFETCH(int, rectWidth);
        QFETCH(int, rows);
        QFETCH(int, cols);
        KAVTableModel m;
        m.setRectWidth(rectWidth);
        // The spy is made after setRectWidth, which already builds a sheet on an empty model, so
        // only the reset from newSheet is counted; exactly one is expected even when the request
        // is trimmed.
        QSignalSpy resets(&m, &KAVTableModel::modelReset);
        m.newSheet(rows, cols);
        QCOMPARE(resets.size(), 1);
        QTEST(m.rowCount(), "wantRows");
        QTEST(m.columnCount(), "wantCols");
        // Guards the call to first(), which needs at least one column.
        if (m.columnCount())
            QTEST(m.colWidths().first(), "width");
        QCOMPARE(tablechecks::invariantFault(m), QString());
    }

    // An empty model has no rows until it gets a width; then a 200-pixel area gets 5 rows of 14
    // and 3 columns of 65, every cell empty with red text on black, a 13-pixel non-antialiased
    // tlei font and the same alignment and flags values.
    void aNewModelGivenAnAreaWidth()
    {
        KAVTableModel m;
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.gridColor(), QColor("red"));
        m.setRectWidth(200);
        QCOMPARE(m.rowHeights(), QVector<int>(5, 14));
        QCOMPARE(m.colWidths(), QVector<int>(3, 65));
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                const QModelIndex i = m.index(r, c);
                QCOMPARE(m.data(i, Qt::DisplayRole).toString(), QString());
                QCOMPARE(m.data(i, Qt::TextAlignmentRole).toInt(), 132);
                QCOMPARE(m.data(i, Qt::ForegroundRole).value<QColor>(), QColor("red"));
                QCOMPARE(m.data(i, Qt::BackgroundRole).value<QColor>(), QColor("black"));
                const QFont f = m.data(i, Qt::FontRole).value<QFont>();
                QCOMPARE(f.family(), QString("tlei"));
                QCOMPARE(f.pixelSize(), 13);
                QCOMPARE(f.styleStrategy(), QFont::NoAntialias);
                QCOMPARE(m.flags(i), Qt::ItemFlags(35));
            }
        }
        // Only a table without rows and columns becomes a new sheet.
        m.setData(m.index(0, 0), "kept");
        m.setRectWidth(400);
        QCOMPARE(m.data(m.index(0, 0)).toString(), QString("kept"));
    }

    // Column labels count in base 26 with A as zero, so a second letter starts at BA: 26 = 1 x 26
    // + 0 reads BA, 51 = 1 x 26 + 25 reads BZ and 52 = 2 x 26 + 0 reads CA. Row labels are the
    // section plus one.
    void headers_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("label");
        QTest::newRow("A") << 0 << int(Qt::Horizontal) << "A";
        QTest::newRow("Z") << 25 << int(Qt::Horizontal) << "Z";
        QTest::newRow("26 reads BA") << 26 << int(Qt::Horizontal) << "BA";
        QTest::newRow("51 reads BZ") << 51 << int(Qt::Horizontal) << "BZ";
        QTest::newRow("52 reads CA") << 52 << int(Qt::Horizontal) << "CA";
        QTest::newRow("row 1") << 0 << int(Qt::Vertical) << "1";
        QTest::newRow("row 100") << 99 << int(Qt::Vertical) << "100";
    }
    // Header fonts match the cell font. Only vertical headers carry an alignment, horizontal ones
    // return an invalid QVariant, and no tooltip is given for either.
    void headers()
    {
        QFETCH(int, section);
        QFETCH(int, orientation);
        KAVTableModel m;
        const auto o = Qt::Orientation(orientation);
        QTEST(m.headerData(section, o, Qt::DisplayRole).toString(), "label");
        QCOMPARE(m.headerData(section, o, Qt::FontRole).value<QFont>().family(), QString("tlei"));
        QCOMPARE(m.headerData(section, o, Qt::FontRole).value<QFont>().pixelSize(), 13);
        QCOMPARE(m.headerData(section, o, Qt::TextAlignmentRole),
                 o == Qt::Vertical ? QVariant(132) : QVariant());
        QVERIFY(!m.headerData(section, o, Qt::ToolTipRole).isValid());
    }

    // Roles are Qt::ItemDataRole numbers: 0 display, 2 edit, 7 alignment, 8 background, 9
    // foreground, 3 tooltip. A colour given as a name string reads back as a QColor, an unreadable
    // name as an invalid QColor, and a tooltip is accepted while nothing readable is stored.
    void setDataByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("display") << 0 << QVariant("a") << QVariant("a");
        QTest::newRow("edit") << 2 << QVariant("b") << QVariant("b");
        QTest::newRow("alignment") << 7 << QVariant(33) << QVariant(33);
        QTest::newRow("background by name") << 8 << QVariant("#00ff00") << QVariant(QColor("#00ff00"));
        QTest::newRow("text colour from a colour") << 9 << QVariant(QColor(Qt::blue)) << QVariant(QColor(Qt::blue));
        QTest::newRow("invalid colour") << 9 << QVariant("nonsense") << QVariant(QColor());
        QTest::newRow("tooltip changes nothing") << 3 << QVariant("x") << QVariant();
    }
    // For each role, even one that stores nothing, setData must return true, emit a single
    // dataChanged for just the edited index with only that role in its role list, and raise
    // changeCount.
    void setDataByRole()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        KAVTableModel m;
        m.setRectWidth(100);
        QSignalSpy changed(&m, &KAVTableModel::dataChanged);
        const quint64 before = m.changeCount();
        QVERIFY(m.setData(m.index(1, 2), value, role));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), m.index(1, 2));
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{role});
        QVERIFY(m.changeCount() > before);
        QTEST(m.data(m.index(1, 2), role), "readBack");
    }

    // Whatever is stored under FontRole reads back with NoAntialias. The size and boldness of a
    // real font survive, and a QSize passed as a font is still accepted and read back as a
    // non-antialiased font.
    void fontRoleIsNeverAntialiased()
    {
        KAVTableModel m;
        m.setRectWidth(100);
        QFont bold("Sans");
        bold.setPixelSize(20);
        bold.setBold(true);
        QVERIFY(m.setData(m.index(0, 0), bold, Qt::FontRole));
        QFont f = m.data(m.index(0, 0), Qt::FontRole).value<QFont>();
        QCOMPARE(f.pixelSize(), 20);
        QVERIFY(f.bold());
        QCOMPARE(f.styleStrategy(), QFont::NoAntialias);
        QVERIFY(m.setData(m.index(0, 1), QVariant(QSize(3, 3)), Qt::FontRole));
        QCOMPARE(m.data(m.index(0, 1), Qt::FontRole).value<QFont>().styleStrategy(), QFont::NoAntialias);
    }

    // roleNames maps exactly five roles, keyed by their Qt role numbers: display 0, font 6,
    // alignment 7, backColor 8 and textColor 9.
    void roleNames()
    {
        KAVTableModel m;
        const QHash<int, QByteArray> names = m.roleNames();
        QCOMPARE(names.size(), 5);
        QCOMPARE(names.value(0), QByteArray("display"));
        QCOMPARE(names.value(8), QByteArray("backColor"));
        QCOMPARE(names.value(9), QByteArray("textColor"));
        QCOMPARE(names.value(7), QByteArray("alignment"));
        QCOMPARE(names.value(6), QByteArray("font"));
    }

    // Slips of a caller never read past a vector; they change nothing.
    void indexesOutsideTheTable()
    {
        // Taking documentData before the calls lets one comparison show that none of the
        // out-of-range edits below changed the document.
        KAVTableModel m;
        m.setRectWidth(200); // 5 x 3
        const QByteArray before = m.documentData();
        QSignalSpy anything(&m, &KAVTableModel::dataChanged);
        QVERIFY(!m.setData(m.index(5, 0), "x"));
        QVERIFY(!m.setData(QModelIndex(), "x"));
        m.setColWidth(3, 10);
        m.setColWidth(-1, 10);
        m.setRowHeight(5, 10);
        m.setRowHeight(-2, 10);
        // Row 6 lies outside a 5-row table, -2 is not the -1 that stands for the end, and column 4
        // lies outside 3 columns; zero counts below change nothing either.
        m.addRow(6, 1);
        m.addRow(-2, 1);
        m.addColumn(4, 1);
        m.deleteRow(5, 1);
        m.deleteRow(-3, 1);
        m.deleteColumn(3, 1);
        m.addRow(0, 0);
        m.deleteRow(0, 0);
        QCOMPARE(m.documentData(), before);
        QCOMPARE(anything.size(), 0);
        // A removal count is cut to the lines that exist.
        m.deleteRow(3, 10);
        // Rows 3 and 4 are the only rows from row 3 on, so 5 - 2 = 3 rows remain.
        QCOMPARE(m.rowCount(), 3);
        m.deleteColumn(-1, 5);
        // Column -1 is the last one; of the five asked, only that one exists, so 3 - 1 = 2 columns
        // remain.
        QCOMPARE(m.columnCount(), 2);
    }

    void lineOperations_data()
    {
        // op names the model method called by name below, and at and count are its two arguments.
        // An at of -1 means the last line when deleting and the end when adding. In these rows,
        // removing every row or column still leaves one, and deleting a lone row changes nothing.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("heights");
        QTest::addColumn<QVector<int>>("widths");
        // Starting tables: rows x 3 columns of 65 pixels, rows of 14, except the heights given.
        QTest::newRow("delete all rows keeps the first") << 4 << "deleteRow" << 0 << 4 << QVector<int>{14} << QVector<int>{65, 65, 65};
        QTest::newRow("delete the one row: nothing") << 1 << "deleteRow" << 0 << 1 << QVector<int>{14} << QVector<int>{65, 65, 65};
        QTest::newRow("delete -1 is the last row") << 3 << "deleteRow" << -1 << 1 << QVector<int>{14, 14} << QVector<int>{65, 65, 65};
        QTest::newRow("delete all columns keeps the first") << 2 << "deleteColumn" << 0 << 3 << QVector<int>{14, 14} << QVector<int>{65};
        QTest::newRow("append a column as wide as the last") << 1 << "addColumn" << -1 << 1 << QVector<int>{14} << QVector<int>{65, 65, 65, 65};
        QTest::newRow("insert rows before row 1") << 2 << "addRow" << 1 << 2 << QVector<int>{14, 14, 14, 14} << QVector<int>{65, 65, 65};
        QTest::newRow("append rows") << 1 << "addRow" << -1 << 1 << QVector<int>{14, 14} << QVector<int>{65, 65, 65};
    }
    void lineOperations()
    {
        QFETCH(int, rows);
        QFETCH(QString, op);
        QFETCH(int, at);
        QFETCH(int, count);
        KAVTableModel m;
        m.setRectWidth(200);
        m.newSheet(rows, 3);
        // invokeMethod looks the method up by name at run time, so the four line operations must
        // be known to the meta-object system. A misspelt op makes the call return false, and only
        // the comparisons below would then fail.
        QMetaObject::invokeMethod(&m, op.toLatin1().constData(), Q_ARG(int, at), Q_ARG(int, count));
        QTEST(m.rowHeights(), "heights");
        QTEST(m.colWidths(), "widths");
        QCOMPARE(tablechecks::invariantFault(m), QString());
    }

    // With no area width set, lines added to an empty model are 40 pixels wide. addColumn(-1, 1)
    // leaves one row and two such columns, while addRow(-1, 2) leaves two rows of 14 and one
    // column.
    void addColumnOnAnEmptyTable()
    {
        KAVTableModel m;
        m.addColumn(-1, 1);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.colWidths(), (QVector<int>{40, 40}));
        KAVTableModel n;
        n.addRow(-1, 2);
        QCOMPARE(n.rowHeights(), (QVector<int>{14, 14}));
        QCOMPARE(n.colWidths(), QVector<int>{40});
        QCOMPARE(tablechecks::invariantFault(n), QString());
    }

    void linesStopAtTheLimits()
    {
        KAVTableModel m;
        m.newSheet(4368, 1);
        m.addRow(-1, 5);
        QCOMPARE(m.rowCount(), 4368); // 1 + 4368 x 15 = 65521: a 4369th row passes 65534
        KAVTableModel w;
        w.newSheet(1, 4680);
        w.addColumn(-1, 3);
        QCOMPARE(w.columnCount(), 4680);
        // A line grows only as far as the running width allows: 1 + 4680 x 14 = 65521, so
        // 13 pixels more; alone, as far as its two grid lines leave (1 + 65532 + 1).
        QCOMPARE(w.setColWidth(0, 1000000), 26);
        QCOMPARE(w.tableSize().width(), KAVTableModel::kMaxExtent);
        KAVTableModel one;
        one.newSheet(1, 1);
        QCOMPARE(one.setColWidth(0, 1000000), KAVTableModel::kMaxExtent - 2);
        QCOMPARE(one.setRowHeight(0, 1000000), KAVTableModel::kMaxExtent - 2);
        KAVTableModel again;
        // Reloading a table at its largest sizes must cut nothing, so cutNote stays empty and the
        // document text comes back unchanged.
        again.setDocumentData(QString::fromUtf8(one.documentData()));
        QCOMPARE(again.cutNote(), QString());
        QCOMPARE(again.documentData(), one.documentData());
    }

    // Merges follow inserted and removed lines; a merge goes only when one cell is left.
    void mergesFollowLines_data()
    {
        // op is called by name on the 8 x 6 table with at and count; merges is the expected
        // mergesText result after it.
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("merges");
        // The table is 8 x 6 with merges 2,1,3,2 (rows 2-4, columns 1-2) and 6,2,1,3.
        QTest::newRow("insert above") << "addRow" << 0 << 2 << "4,1,3,2 8,2,1,3";
        // Inserting at the anchor row moves the whole merge down instead of widening it. Inserting
        // at row 3, inside rows 2-4, widens it: two more rows make 2,1,5,2.
        QTest::newRow("insert at the anchor row") << "addRow" << 2 << 1 << "3,1,3,2 7,2,1,3";
        QTest::newRow("insert inside") << "addRow" << 3 << 2 << "2,1,5,2 8,2,1,3";
        // Row 5 lies just below a merge that ends at row 4, so that merge stays and only the one
        // at row 6 moves to 7.
        QTest::newRow("insert after the last row") << "addRow" << 5 << 1 << "2,1,3,2 7,2,1,3";
        QTest::newRow("insert below") << "addRow" << 7 << 1 << "2,1,3,2 6,2,1,3";
        QTest::newRow("insert left") << "addColumn" << 0 << 1 << "2,2,3,2 6,3,1,3";
        QTest::newRow("insert inside a column span") << "addColumn" << 3 << 1 << "2,1,3,2 6,2,1,4";
        QTest::newRow("remove above") << "deleteRow" << 0 << 2 << "0,1,3,2 4,2,1,3";
        QTest::newRow("remove the anchor row") << "deleteRow" << 2 << 1 << "2,1,2,2 5,2,1,3";
        QTest::newRow("remove the middle row") << "deleteRow" << 3 << 1 << "2,1,2,2 5,2,1,3";
        // Rows 1-3 go: of the first merge only row 4 remains, renumbered 1, and the lower merge
        // moves from row 6 to row 3.
        QTest::newRow("remove across the top") << "deleteRow" << 1 << 3 << "1,1,1,2 3,2,1,3";
        QTest::newRow("remove the whole merge") << "deleteRow" << 2 << 3 << "3,2,1,3";
        QTest::newRow("a 1 x 3 merge losing its row goes") << "deleteRow" << 6 << 1 << "2,1,3,2";
        QTest::newRow("remove a column inside") << "deleteColumn" << 2 << 1 << "2,1,3,1 6,2,1,2";
        QTest::newRow("remove columns before") << "deleteColumn" << 0 << 1 << "2,0,3,2 6,1,1,3";
        // Columns 2-4 go: the first merge keeps column 1 as a 3 x 1 block, still more than one
        // cell, while the second merge loses every column it had.
        QTest::newRow("remove columns down to one cell") << "deleteColumn" << 2 << 3 << "2,1,3,1";
    }
    void mergesFollowLines()
    {
        QFETCH(QString, op);
        QFETCH(int, at);
        QFETCH(int, count);
        KAVTableModel m;
        m.setRectWidth(200);
        m.newSheet(8, 6);
        // Both merges are made from full block lists, and the check below confirms the start state
        // the data table assumes.
        m.mergeCells(blockList(m, 2, 1, 3, 2));
        m.mergeCells(blockList(m, 6, 2, 1, 3));
        QCOMPARE(mergesText(m), QString("2,1,3,2 6,2,1,3"));
        QMetaObject::invokeMethod(&m, op.toLatin1().constData(), Q_ARG(int, at), Q_ARG(int, count));
        QTEST(mergesText(m), "merges");
        QCOMPARE(tablechecks::invariantFault(m), QString());
    }

    // Losing a row inside a block shrinks only its row span: the 2 x 3 merge at row 1 becomes 1 x
    // 3 and stays, as it still covers three cells.
    void aTwoByThreeMergeLosingARowStaysOneByThree()
    {
        KAVTableModel m;
        m.newSheet(4, 4);
        m.mergeCells(blockList(m, 1, 0, 2, 3));
        m.deleteRow(2, 1);
        QCOMPARE(mergesText(m), QString("1,0,1,3"));
        // The Part's example: the middle row of a 3 x 2 merge leaves a 2 x 2 one.
        KAVTableModel n;
        n.newSheet(4, 3);
        n.mergeCells(blockList(n, 0, 0, 3, 2));
        n.deleteRow(1, 1);
        QCOMPARE(mergesText(n), QString("0,0,2,2"));
    }

    // mergeCells returns a pointer to the stored merge, or null when nothing is merged. mergeAt
    // finds the merge covering any of its cells, not only its anchor, and points into the vector
    // merges() exposes.
    void mergeAndSplit()
    {
        KAVTableModel m;
        m.setRectWidth(200);
        QCOMPARE(m.mergeCells({}), nullptr);
        tagMerge *g = m.mergeCells(blockList(m, 1, 0, 2, 2));
        QVERIFY(g);
        QCOMPARE(QString("%1,%2,%3,%4").arg(g->row).arg(g->col).arg(g->rowSpan).arg(g->colSpan), QString("1,0,2,2"));
        QCOMPARE(m.mergeAt(2, 1), &m.merges()[0]);
        QCOMPARE(m.mergeAt(3, 0), nullptr);
        // A new merge over part of an old one replaces it, even given only its corners.
        m.mergeCells({m.index(2, 1), m.index(3, 2)});
        QCOMPARE(mergesText(m), QString("2,1,2,2"));
        // cellRect puts one grid pixel before each line and counts inner grid lines in the size: x
        // = 1 + 65 + 1 = 67, y = 1 + 15 + 15 = 31, width 65 + 1 + 65 = 131 and height 14 + 1 + 14
        // = 29.
        QCOMPARE(m.cellRect(m.merges().first()), QRect(67, 31, 131, 29));
        QCOMPARE(m.cellRect(block(0, 0, 1, 1)), QRect(1, 1, 65, 14));
        // Naming any cell of a merge, here its lower right corner, is enough for splitCells to
        // remove the whole merge.
        m.splitCells({m.index(3, 2)});
        QVERIFY(m.merges().isEmpty());
        // Row 5 does not exist in the 5-row table, so the block is refused and null returned.
        QVERIFY(!m.mergeCells({m.index(4, 2), m.index(5, 2)})); // past the table
    }

    void autoRowHeight()
    {
        // The built-in fonts are registered before any text is measured.
        testsupport::registerBuiltInFonts();
        KAVTableModel m;
        m.setRectWidth(200);
        QCOMPARE(m.autoRowHeight(0), 14); // empty texts: unchanged
        m.setData(m.index(0, 1), "one two three four five six seven eight nine ten");
        const int h = m.autoRowHeight(0);
        QFont f("tlei");
        f.setPixelSize(13);
        f.setStyleStrategy(QFont::NoAntialias);
        // The expected height is the bounding box of the text in a 65-pixel column, measured with
        // the same font the model reports and the same flag value, plus one; h above 28 shows the
        // text needed more than two default rows.
        const int expected = QFontMetrics(f).boundingRect(QRect(0, 0, 65, 65534), 0x2000, m.data(m.index(0, 1)).toString()).height() + 1;
        QCOMPARE(h, expected);
        QVERIFY(h > 28);
        // autoRowHeight also stores the height it returns.
        QCOMPARE(m.rowHeights().at(0), h);
        // Row 7 lies outside the 5-row table and gives 0.
        QCOMPARE(m.autoRowHeight(7), 0);
    }

    void notifications()
    {
        KAVTableModel m;
        // The tester checks every change for agreement between the model's signals and its state,
        // and fails the test on any mismatch.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&m, &KAVTableModel::modelReset);
        QSignalSpy rowsIn(&m, &KAVTableModel::rowsInserted);
        QSignalSpy rowsOut(&m, &KAVTableModel::rowsRemoved);
        QSignalSpy colsIn(&m, &KAVTableModel::columnsInserted);
        QSignalSpy colsOut(&m, &KAVTableModel::columnsRemoved);
        QSignalSpy loaded(&m, &KAVTableModel::loadSuccess);
        m.setRectWidth(200);
        // Giving an empty model a width counts as one reset.
        QCOMPARE(resets.size(), 1);
        m.addRow(1, 2);
        QCOMPARE(rowsIn.size(), 1);
        // rowsInserted passes parent, first and last, so rows 1 and 2 are the two new ones.
        QCOMPARE(rowsIn.at(0).at(1).toInt(), 1);
        QCOMPARE(rowsIn.at(0).at(2).toInt(), 2);
        m.addColumn(0, 1);
        QCOMPARE(colsIn.size(), 1);
        m.deleteRow(-1, 1);
        QCOMPARE(rowsOut.size(), 1);
        // The five rows are now seven, so the last row, removed by -1, is row 6.
        QCOMPARE(rowsOut.at(0).at(1).toInt(), 6);
        m.deleteColumn(1, 2);
        QCOMPARE(colsOut.size(), 1);
        // Reloading its own document resets the model and emits loadSuccess once, with false as
        // its argument; newSheet below resets again without another loadSuccess.
        m.setDocumentData(QString::fromUtf8(m.documentData()));
        QCOMPARE(resets.size(), 2);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.at(0).at(0).toBool(), false);
        m.newSheet(2, 2);
        QCOMPARE(resets.size(), 3);
        QCOMPARE(loaded.size(), 1);
    }

    // Seeded random edits: after each one the invariants hold and every reader of the
    // table (geometry, drawing, row heights) runs inside the vectors.
    void randomEditsKeepTheTableSound()
    {
        KAVTableModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setRectWidth(120);
        // The fixed seed makes the 5000 steps the same on every run, so a reported step number can
        // be replayed.
        QRandomGenerator rng(20261212);
        QImage image;
        for (int step = 0; step < 5000; ++step) {
            tablechecks::randomEdit(m, rng);
            const QString fault = tablechecks::invariantFault(m);
            if (!fault.isEmpty())
                QFAIL(qPrintable(QString("step %1: %2").arg(step).arg(fault)));
            for (const tagMerge &g : m.merges()) {
                const QRect r = m.cellRect(g);
                // Each merge's rectangle must have no negative size and must end left of the
                // table's full width.
                QVERIFY(r.width() >= 0 && r.height() >= 0 && r.right() < m.tableSize().width());
            }
            if (m.rowCount())
                m.autoRowHeight(int(rng.bounded(m.rowCount())));
            if (step % 10 == 0) {
                // drawTable takes the height by reference and may change it, so it is reset before
                // the second call. That call uses show style 17 and a random page from 0 to 3.
                int h = 30;
                m.drawTable(image, 120, h, 0, -1);
                h = 30;
                m.drawTable(image, 120, h, 17, int(rng.bounded(4)));
            }
        }
    }
};

SORVANE_TEST_MAIN(TestTableModel)
#include "tst_tablemodel.moc"
