/*
 * Tests the xlsx reader KAVWorkbook in two layers. Its static helpers parse A1 cell references,
 * tell date number formats from others and turn date serials into text. Whole packages from the
 * fixture files are checked for sheet names, the 1904 date flag, the cells and merges readSheet
 * keeps, and the refusal of oversized, empty or missing input. readSheet asks an Extent callback
 * how much of a sheet's declared size to keep, and the keep helper answers with fixed limits.
 */
#include <QBuffer>
#include <QFile>
#include <QtTest>

#include "XlsxSupport.h"
#include "editors/KAVWorkbook.h"
#include "support/TestSupport.h"

using namespace xlsxsupport;

namespace {

// Builds an Extent that ignores the row and column counts the sheet declares and always keeps rows
// by cols.
KAVWorkbook::Extent keep(int rows, int cols)
{
    return [rows, cols](int, int, int &r, int &c) {
        r = rows;
        c = cols;
    };
}

} // namespace

class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(fixturesReady(), "the workbook fixtures were not written (ctest's editors_xlsxfixtures)");
    }

    // Columns are letters counted from A = 1 in base 26, so AB = 1 x 26 + 2 = 28, and the last
    // valid cell is XFD1048576, column 16384. An expected row of 0 marks a reference that must be
    // refused: out of range, lower case, dollar marks, a sign, or a missing part.
    void references_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("A1") << "A1" << 1 << 1;
        QTest::newRow("AB12") << "AB12" << 12 << 28;
        QTest::newRow("last cell") << "XFD1048576" << 1048576 << 16384;
        QTest::newRow("column past XFD") << "XFE1" << 0 << 0;
        QTest::newRow("row past the last") << "A1048577" << 0 << 0;
        QTest::newRow("row 0") << "A0" << 0 << 0;
        QTest::newRow("lower case") << "a1" << 0 << 0;
        QTest::newRow("huge") << "ZZZZZZZZ99999999999" << 0 << 0;
        QTest::newRow("letters only") << "A" << 0 << 0;
        QTest::newRow("digits only") << "12" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("absolute marks") << "$A$1" << 0 << 0;
        QTest::newRow("sign") << "A-1" << 0 << 0;
    }

    void references()
    {
        QFETCH(QString, ref);
        QFETCH(int, row);
        QFETCH(int, col);
        int r = 0, c = 0;
        const bool ok = KAVWorkbook::parseReference(QStringRef(&ref), r, c);
        // Only a positive expected row means the parse must succeed, and r and c are checked only
        // then.
        QCOMPARE(ok, row > 0);
        if (ok) {
            QCOMPARE(r, row);
            QCOMPARE(c, col);
        }
    }

    // Date and time letters count in upper case, after a locale bracket and with escaped
    // separators, and elapsed-time brackets count too. Quoted text, a backslash-escaped letter,
    // the character after an underscore, and colour and locale brackets do not.
    void dateFormats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("iso") << "yyyy-mm-dd" << true;
        QTest::newRow("escaped") << "yyyy\\-mm\\-dd" << true;
        QTest::newRow("elapsed hours") << "[h]:mm" << true;
        QTest::newRow("elapsed seconds") << "[ss]" << true;
        QTest::newRow("time") << "hh:mm:ss" << true;
        QTest::newRow("General") << "General" << false;
        QTest::newRow("decimals") << "0.00" << false;
        QTest::newRow("quoted text") << "0.00\" days\"" << false;
        QTest::newRow("escaped d") << "\\d0" << false;
        QTest::newRow("colour bracket") << "[Red]0.00" << false;
        QTest::newRow("locale bracket") << "[$-409]0" << false;
        QTest::newRow("locale then date") << "[$-409]d/m" << true;
        QTest::newRow("padding") << "_s0" << false;
        QTest::newRow("upper case") << "DD.MM" << true;
    }

    void dateFormats()
    {
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(KAVWorkbook::isDateFormatCode(code), date);
    }

    // Among ids 0 to 199, exactly the built-in ranges 14-22, 27-36, 45-47 and 50-58 are dates,
    // found in ascending order.
    void builtinDateFormats()
    {
        QList<int> dates;
        for (int id = 0; id < 200; ++id)
            if (KAVWorkbook::isBuiltinDateFormat(id))
                dates << id;
        QList<int> want;
        for (auto range : {qMakePair(14, 22), qMakePair(27, 36), qMakePair(45, 47), qMakePair(50, 58)})
            for (int id = range.first; id <= range.second; ++id)
                want << id;
        QCOMPARE(dates, want);
    }

    void serials_data()
    {
        // An integer serial gives a date only, a fraction below one gives a time only, and both
        // give both: 0.75 of a day is 18:00:00. Serial 60 is the fictitious leap day, shown as 1
        // March like 61, and in the 1904 system serial 1 is 2 January 1904. Values just short of a
        // whole second or day round up, so 45000.7083333333 reads 17:00:00 and 0.99999999 reads as
        // serial 1.
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << 45000.0 << false << "2023-03-15";
        QTest::newRow("time") << 0.75 << false << "18:00:00";
        QTest::newRow("date and time") << 45000.5 << false << "2023-03-15 12:00:00";
        QTest::newRow("15 digits") << 45000.7083333333 << false << "2023-03-15 17:00:00";
        QTest::newRow("serial 1") << 1.0 << false << "1900-01-01";
        QTest::newRow("serial 60, the fictitious 29 February") << 60.0 << false << "1900-03-01";
        QTest::newRow("serial 61") << 61.0 << false << "1900-03-01";
        QTest::newRow("1904 system") << 1.0 << true << "1904-01-02";
        QTest::newRow("midnight rounding up") << 0.99999999 << false << "1900-01-01";
    }

    void serials()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(KAVWorkbook::serialText(serial, date1904), text);
    }

    void packages_data()
    {
        // Each fixture stands for a producer or a package shape. In the chart-sheet cases only the
        // worksheet is named, and a sheet whose part is missing is still listed.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("date1904");
        QTest::newRow("libxlsxwriter") << "lx_two.xlsx" << QStringList{"First", "Second"} << false;
        QTest::newRow("LibreOffice") << "lo_book.xlsx" << QStringList{"S,2", "Second"} << false;
        QTest::newRow("openpyxl chart sheet") << "op_chart.xlsx" << QStringList{"Data"} << false;
        QTest::newRow("chart sheet first") << "hm_chartfirst.xlsx" << QStringList{"Only"} << false;
        QTest::newRow("absolute targets") << "hm_absolute.xlsx" << QStringList{"Abs"} << false;
        QTest::newRow("date1904") << "hm_1904.xlsx" << QStringList{"Dates"} << true;
        QTest::newRow("worksheet part missing") << "hm_missingpart.xlsx" << QStringList{"Gone"} << false;
    }

    void packages()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QFETCH(bool, date1904);
        QFile f(fixture(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        KAVWorkbook wb(&f);
        QVERIFY(wb.isLoadPackage());
        QCOMPARE(wb.sheetNames(), names);
        QCOMPARE(wb.date1904(), date1904);
    }

    void sheetsAreReadWithinTheirExtent()
    {
        QFile f(fixture("lx_stray.xlsx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        KAVWorkbook wb(&f);
        KAVWorkbook::Sheet s;
        int askedRows = 0, askedCols = 0;
        // The callback receives the extent the sheet declares, here the full 1048576 by 16384
        // grid, and keeps 1 row by 2 columns; storedCells still counts all 7 stored cells.
        QVERIFY(wb.readSheet("Stray", [&](int r, int c, int &kr, int &kc) {
            askedRows = r;
            askedCols = c;
            kr = 1;
            kc = 2;
        }, s));
        QCOMPARE(askedRows, 1048576);
        QCOMPARE(askedCols, 16384);
        QCOMPARE(s.storedCells, qint64(7));
        QCOMPARE(s.cells.size(), 2); // only A1 and B1 are kept
        // An unknown sheet name makes readSheet return false.
        QVERIFY(!wb.readSheet("Nope", keep(9, 9), s));

        // Cells and rows without references follow the ones before them.
        QFile g(fixture("hm_nor.xlsx"));
        QVERIFY(g.open(QIODevice::ReadOnly));
        KAVWorkbook loose(&g);
        QVERIFY(loose.readSheet("Loose", keep(100, 100), s));
        QList<QPair<int, int>> where;
        for (const auto &c : s.cells)
            where << qMakePair(c.row, c.col);
        // B2 holds no value: it counts for the extent only.
        const QList<QPair<int, int>> want = {{1, 1}, {1, 2}, {1, 5}, {1, 6}, {2, 2}, {2, 3},
                                             {2, 4}, {5, 2}, {5, 3}, {5, 4}};
        QCOMPARE(where, want);
        // Eleven cells are stored and ten kept, the difference being B2.
        QCOMPARE(s.storedCells, qint64(11));
        QCOMPARE(s.merges.size(), 7); // the reference past XFD is no range

        // 128 rows of 16384 empty cells: the extent they declare, none of them kept.
        QFile h(fixture("hm_manycells.xlsx"));
        QVERIFY(h.open(QIODevice::ReadOnly));
        KAVWorkbook blanks(&h);
        QVERIFY(blanks.readSheet("Cells", keep(128, 16384), s));
        // 128 x 16384 = 2097152 stored cells are counted and reach the declared maximum row and
        // column, though none is kept.
        QCOMPARE(s.storedCells, qint64(128) * 16384);
        QCOMPARE(s.maxRow, 128);
        QCOMPARE(s.maxCol, 16384);
        QCOMPARE(s.cells.size(), 0);
    }

    void filesOverTheLimitAreRefused()
    {
        // One byte over kMaxFileBytes is enough to refuse the package, and an empty buffer and a
        // null device are refused as well.
        QByteArray big(int(KAVWorkbook::kMaxFileBytes) + 1, 'P');
        QBuffer b(&big);
        KAVWorkbook wb(&b);
        QVERIFY(!wb.isLoadPackage());
        QByteArray none;
        QBuffer e(&none);
        QVERIFY(!KAVWorkbook(&e).isLoadPackage());
        QVERIFY(!KAVWorkbook(nullptr).isLoadPackage());
    }
};

SORVANE_TEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
