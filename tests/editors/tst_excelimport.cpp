/*
 * Tests xlsx import into KAVTableModel with workbook fixtures, and compares the result with what a
 * peer script reads from the same files. The xlsxsupport helpers drive each case: import returns
 * an Outcome with the number of sheets loaded, the worksheet names offered and any messages, and
 * expected and differs give and compare the peer's view at given rect widths. Cases cover cell
 * texts for dates, booleans and rounding, colours and alignment, worksheet choice, failure
 * messages, size cuts with their message, memory growth measured in a child process, and drawing
 * an imported table against a peer's picture.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

#include "TableChecks.h"
#include "XlsxSupport.h"
#include "editors/KAVTableModel.h"
#include "model/KAVInfo.h"
#include "support/ImageCompare.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"

using namespace xlsxsupport;

namespace {

// Whether messages are the one message of a worksheet of file cut to rows × cols: it names
// the worksheet and the file, and ends as a sentence does.
bool cutSays(const QStringList &messages, const QString &file, int rows, int cols)
{
    // The file name is escaped and the counts are inserted literally, while the worksheet name
    // matches any text. A second message, or none, fails the check.
    const QRegularExpression shape(
        QStringLiteral("^The worksheet .+ of %1 is larger than a sheet can show; only its first %2 rows and %3 "
                       "columns were imported\\.$")
            .arg(QRegularExpression::escape(file))
            .arg(rows)
            .arg(cols));
    return messages.size() == 1 && shape.match(messages.first()).hasMatch();
}

// The process's resident memory and its peak, in bytes.
struct PeakMemory
{
    // Reads Linux's /proc/self/status, finds the line starting with field, and takes the first
    // number after it, which is in kB. For example, "VmRSS:   2048 kB" gives 2048 * 1024. It
    // returns -1 when the file cannot be opened or the field is absent.
    static qint64 value(const char *field)
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
        return -1;
    }
    // VmHWM is the resident high-water mark, so peak() never falls below an earlier current().
    static qint64 peak() { return value("VmHWM:"); }
    static qint64 current() { return value("VmRSS:"); }
};

} // namespace

class TestExcelImport : public QObject
{
    Q_OBJECT

private slots:
    // The fixture check runs in every process. The environment variable marks the child started by
    // limitsInBoundedMemory, which skips keepFreedPages.
    void initTestCase()
    {
        QVERIFY2(fixturesReady(), "the workbook fixtures were not written (ctest's editors_xlsxfixtures)");
        // the memory-bound child measures the allocator as the program has it
        if (qEnvironmentVariableIsEmpty("SORVANE_XLSX_CHILD"))
            keepFreedPages();
    }

    void edgeCases()
    {
        // At rect width 200 the basic sheet gives two rows of 14 and three columns of 65. Reading
        // its only worksheet closes the workbook at once.
        KAVTableModel m;
        m.setRectWidth(200);
        Outcome o = import(m, fixture("lx_basic.xlsx"));
        QCOMPARE(o.loaded, 1);
        QVERIFY(o.messages.isEmpty());
        QCOMPARE(m.rowHeights(), QVector<int>({14, 14}));
        QCOMPARE(m.colWidths(), QVector<int>({65, 65, 65}));
        QCOMPARE(m.cell(0, 0)->text, QString("2.5"));
        QCOMPARE(m.cell(0, 1)->text, QString("2.12"));
        QCOMPARE(m.gridColor(), QColor(255, 0, 0));
        QVERIFY(!m.hasWorkbook());

        // QVector<int>(100, 8) means 100 columns, each 8 wide.
        o = import(m, fixture("lx_wide.xlsx"));
        QCOMPARE(m.colWidths(), QVector<int>(100, 8));

        for (const char *file : {"op_values.xlsx", "lo_single.xlsx"}) {
            import(m, fixture(file));
            QCOMPARE(m.cell(0, 0)->text, QString("7.00"));
        }

        import(m, fixture("lx_merge.xlsx"));
        // The merge from lx_merge.xlsx starts at the first cell and spans 2 by 2.
        QVERIFY(!m.merges().isEmpty());
        QCOMPARE(m.merges().first().row, 0);
        QCOMPARE(m.merges().first().col, 0);
        QCOMPARE(m.merges().first().rowSpan, 2);
        QCOMPARE(m.merges().first().colSpan, 2);

        // A5:G5 reaches past the last stored column (F) and is dropped.
        import(m, fixture("hm_nor.xlsx"));
        // No kept merge may start on row index 4, the row of A5:G5.
        for (const tagMerge &g : m.merges())
            QVERIFY(g.row != 4);

        // The tall sheet is cut to 4368 rows and 3 columns, with one message that says so, and
        // still counts as loaded.
        o = import(m, fixture("lx_tall.xlsx"));
        QCOMPARE(m.rowHeights().size(), 4368);
        QVERIFY2(cutSays(o.messages, "lx_tall.xlsx", 4368, 3), qPrintable(o.messages.join('|')));
        QCOMPARE(o.loaded, 1);
        // B4361:C4376 crosses the row limit and is clipped to the table; B4381:C4382 is gone.
        QCOMPARE(m.merges().size(), 1);
        // B4361 is row index 4360, and the limit leaves indexes 4360 to 4367, so the clipped merge
        // spans 8 rows. invariantFault returns an empty string when the model is consistent.
        QCOMPARE(m.merges().first().row, 4360);
        QCOMPARE(m.merges().first().rowSpan, 8);
        QCOMPARE(m.merges().first().colSpan, 2);
        QCOMPARE(tablechecks::invariantFault(m), QString());

        // A file URL opens the local path.
        o = import(m, QUrl::fromLocalFile(fixture("lx_basic.xlsx")).toString());
        QCOMPARE(o.loaded, 1);
        QCOMPARE(m.rowHeights().size(), 2);

        // Two worksheets: the names are offered and the table waits for a choice.
        const QByteArray before = m.documentData();
        // found holds one string with the names joined by a comma, not one entry per sheet. Until
        // readSheet picks one, the model's data stays as it was.
        o = import(m, fixture("lx_two.xlsx"));
        QCOMPARE(o.found, QStringList{"First,Second"});
        QCOMPARE(o.loaded, 0);
        QCOMPARE(m.documentData(), before);
        QVERIFY(m.hasWorkbook());
        m.readSheet("Second");
        QCOMPARE(m.rowHeights().size(), 2);
        QCOMPARE(m.cell(1, 1)->text, QString("3"));
        QVERIFY(!m.hasWorkbook());
        // Without an open workbook readSheet does nothing.
        const QByteArray after = m.documentData();
        QSignalSpy loaded(&m, &KAVTableModel::loadSuccess);
        m.readSheet("First");
        QCOMPARE(loaded.size(), 0);
        QCOMPARE(m.documentData(), after);
    }

    void writersAgainstThePeer_data()
    {
        // "-" stands for the default worksheet; holdsAgainstThePeer turns it into an empty name.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        const QList<QPair<const char *, const char *>> books = {
            {"lx_basic.xlsx", "-"}, {"lx_values.xlsx", "-"}, {"lx_styles.xlsx", "-"},
            {"lx_merge.xlsx", "-"}, {"lx_wide.xlsx", "-"}, {"lx_tall.xlsx", "-"},
            {"lx_stray.xlsx", "-"}, {"lx_corner.xlsx", "-"}, {"lx_two.xlsx", "First"}, {"lx_two.xlsx", "Second"},
            {"op_values.xlsx", "-"}, {"op_chart.xlsx", "-"},
            {"lo_book.xlsx", "S,2"}, {"lo_book.xlsx", "Second"}, {"lo_single.xlsx", "-"},
            {"hm_chartfirst.xlsx", "-"}, {"hm_colors.xlsx", "-"}, {"hm_1904.xlsx", "-"},
            {"hm_absolute.xlsx", "-"}, {"hm_nor.xlsx", "-"}};
        for (const auto &b : books)
            QTest::newRow(qPrintable(QString("%1 %2").arg(b.first, b.second))) << QString(b.first) << QString(b.second);
    }

    void writersAgainstThePeer()
    {
        holdsAgainstThePeer();
    }

    // 128 rows of 16384 empty cells (8.4 MB of XML), the longest of the workbooks to read.
    void manyEmptyCellsAgainstThePeer_data()
    {
        // A single row, kept apart so this long read is timed on its own.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("hm_manycells.xlsx -") << QString("hm_manycells.xlsx") << QString("-");
    }

    void manyEmptyCellsAgainstThePeer()
    {
        holdsAgainstThePeer();
    }

    void texts_data()
    {
        // An empty sheet name reads the default worksheet; row and col are zero-based.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::newRow("built-in format 14") << "lx_values.xlsx" << "" << 1 << 1 << "2023-03-15 12:00:00";
        QTest::newRow("yyyy-mm-dd") << "lx_values.xlsx" << "" << 1 << 0 << "2023-03-15";
        QTest::newRow("[h]:mm") << "lx_values.xlsx" << "" << 1 << 2 << "1900-01-01 12:00:00";
        QTest::newRow("time 0.75") << "lx_values.xlsx" << "" << 1 << 3 << "18:00:00";
        QTest::newRow("15 digits rounded") << "lx_values.xlsx" << "" << 1 << 4 << "2023-03-15 17:00:00";
        QTest::newRow("General is no date") << "lx_values.xlsx" << "" << 1 << 5 << "45000";
        QTest::newRow("quoted d is no date") << "lx_values.xlsx" << "" << 1 << 6 << "45000";
        // Serials 59 and 61 land on consecutive days, so serial 60 has no day of its own.
        QTest::newRow("serial 59") << "lx_values.xlsx" << "" << 1 << 7 << "1900-02-28";
        QTest::newRow("serial 61") << "lx_values.xlsx" << "" << 1 << 8 << "1900-03-01";
        QTest::newRow("negative is no date") << "lx_values.xlsx" << "" << 1 << 9 << "-5";
        QTest::newRow("LibreOffice escaped code") << "lo_book.xlsx" << "S,2" << 1 << 2 << "2023-03-15";
        QTest::newRow("hand-made escaped code") << "hm_colors.xlsx" << "" << 1 << 0 << "2023-03-15";
        QTest::newRow("date1904") << "hm_1904.xlsx" << "" << 0 << 0 << "2027-03-16";
        QTest::newRow("openpyxl date") << "op_values.xlsx" << "" << 1 << 0 << "2023-03-15";
        QTest::newRow("openpyxl time") << "op_values.xlsx" << "" << 1 << 1 << "18:00:00";
        QTest::newRow("openpyxl date-time") << "op_values.xlsx" << "" << 1 << 2 << "2023-03-15 12:00:00";
        QTest::newRow("t=b true") << "op_values.xlsx" << "" << 0 << 4 << "true";
        QTest::newRow("t=b false") << "lx_values.xlsx" << "" << 2 << 1 << "false";
        QTest::newRow("LibreOffice boolean is a number") << "lo_book.xlsx" << "S,2" << 1 << 3 << "1.00";
        QTest::newRow("error") << "hm_nor.xlsx" << "" << 1 << 1 << "#DIV/0!";
        QTest::newRow("formula string") << "hm_nor.xlsx" << "" << 1 << 2 << "formula text";
        QTest::newRow("formula number cached") << "lx_values.xlsx" << "" << 2 << 2 << "2";
        QTest::newRow("inline runs, phonetic left out") << "hm_nor.xlsx" << "" << 1 << 3 << "inline";
        QTest::newRow("shared runs, phonetic left out") << "hm_nor.xlsx" << "" << 0 << 1 << "Kanji";
        QTest::newRow("preserved spaces") << "hm_nor.xlsx" << "" << 0 << 0 << "  kept  ";
        QTest::newRow("rich string") << "lx_values.xlsx" << "" << 2 << 5 << "plain bold";
        QTest::newRow("inline string") << "op_values.xlsx" << "" << 0 << 3 << "inline text";
        QTest::newRow("t=n without value") << "hm_nor.xlsx" << "" << 1 << 0 << "";
        QTest::newRow("t=d text") << "hm_nor.xlsx" << "" << 4 << 3 << "2023-03-15 12:30:00";
        QTest::newRow("untyped 3.14159") << "lx_values.xlsx" << "" << 0 << 2 << "3.14";
        QTest::newRow("untyped 3.5") << "lx_values.xlsx" << "" << 0 << 3 << "3.5";
        QTest::newRow("untyped 12") << "lx_values.xlsx" << "" << 0 << 4 << "12";
        // Halves round away from zero: 0.125 and 2.125 are exact in binary and become 0.13 and
        // 2.13, while 2.675 is stored just below that value and becomes 2.67.
        QTest::newRow("untyped 0.125 half away") << "lx_values.xlsx" << "" << 0 << 6 << "0.13";
        QTest::newRow("t=n 2.125") << "op_values.xlsx" << "" << 0 << 1 << "2.13";
        QTest::newRow("t=n 2.675") << "op_values.xlsx" << "" << 0 << 2 << "2.67";
        QTest::newRow("t=n -3") << "op_values.xlsx" << "" << 0 << 6 << "-3.00";
    }

    void texts()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, text);
        KAVTableModel m;
        m.setRectWidth(1000);
        // Each row must load one sheet, and the cell must exist before its text is read.
        QCOMPARE(import(m, fixture(file), sheet).loaded, 1);
        QVERIFY(m.cell(row, col));
        QCOMPARE(m.cell(row, col)->text, text);
    }

    void backgroundsAndAlignment()
    {
        KAVTableModel m;
        m.setRectWidth(1000);
        import(m, fixture("lx_styles.xlsx"));
        // A cell with only a theme, indexed or automatic colour gets an invalid background, as do
        // cells with no fill.
        QCOMPARE(m.cell(0, 0)->backColor, QColor(255, 0, 0));   // solid fgColor
        QCOMPARE(m.cell(0, 1)->backColor, QColor(0, 255, 0));   // bg colour written as fgColor
        QCOMPARE(m.cell(0, 2)->backColor, QColor(0x44, 0x55, 0x66)); // a pattern's bgColor
        QVERIFY(!m.cell(0, 3)->backColor.isValid());
        QCOMPARE(m.cell(0, 4)->backColor, QColor(0, 0, 255));   // a blank formatted cell
        QCOMPARE(m.cell(0, 3)->alignment, 4 | 64);
        // Rows 1..5: vertical top, center, bottom, justify, distributed; columns 0..6:
        // left, center, right, fill, justify, centerContinuous, distributed.
        const int h[] = {1, 4, 2, 4, 4, 4, 4};
        // Each expected alignment is the OR of h by column and v by row; the failure message names
        // the row and column.
        const int v[] = {32, 128, 64, 128, 128};
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 5; ++r)
                QVERIFY2(m.cell(1 + r, c)->alignment == (h[c] | v[r]), qPrintable(QString("%1,%2").arg(r).arg(c)));
        QCOMPARE(m.cell(6, 0)->alignment, 2 | 64);

        import(m, fixture("hm_colors.xlsx"));
        // Theme, indexed and automatic colours give no colour at all; only explicit RGB values are
        // kept.
        QVERIFY(!m.cell(0, 1)->backColor.isValid()); // theme
        QVERIFY(!m.cell(0, 2)->backColor.isValid()); // indexed
        QCOMPARE(m.cell(0, 3)->backColor, QColor(0x12, 0x34, 0x56));
        QCOMPARE(m.cell(0, 4)->backColor, QColor(0x65, 0x43, 0x21));
        QVERIFY(!m.cell(0, 5)->backColor.isValid()); // auto
        QCOMPARE(m.cell(1, 2)->alignment, 2 | 128);
    }

    // A worksheet name containing a comma makes the joined found string ambiguous, while
    // sheetNames keeps the two names apart.
    void worksheetNames()
    {
        KAVTableModel m;
        m.setRectWidth(200);
        Outcome o = import(m, fixture("lo_book.xlsx"));
        QCOMPARE(o.found, QStringList{"S,2,Second"});
        QCOMPARE(m.sheetNames(), QStringList({"S,2", "Second"}));
        QSignalSpy loaded(&m, &KAVTableModel::loadSuccess);
        // readSheet needs the exact name: "S" matches no sheet and emits no loadSuccess.
        m.readSheet("S");
        QCOMPARE(loaded.size(), 0);
        m.readSheet("S,2");
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(m.cell(0, 0)->text, QString("merged"));

        // Chart sheets are never offered; the only worksheet is read at once.
        for (const char *file : {"op_chart.xlsx", "hm_chartfirst.xlsx"}) {
            // Chart sheets are left out of the choice, so a workbook with one worksheet loads it
            // without offering names.
            o = import(m, fixture(file));
            QVERIFY2(o.found.isEmpty(), file);
            QCOMPARE(o.loaded, 1);
        }
    }

    // Each failure names the file and says what is wrong with it (no "try again" where
    // trying again cannot help).
    void failures_data()
    {
        // message holds the translation source text of the expected message.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "nothing-here.xlsx" << "cannotFindFile";
        QTest::newRow("no workbook part") << "hm_noworkbook.xlsx" << "workbookDamaged";
        QTest::newRow("malformed styles") << "hm_malformedstyles.xlsx" << "workbookDamaged";
        QTest::newRow("malformed worksheet") << "hm_malformed.xlsx" << "worksheetDamaged";
        QTest::newRow("worksheet part missing") << "hm_missingpart.xlsx" << "worksheetDamaged";
        QTest::newRow("chart sheets only") << "hm_nosheets.xlsx" << "workbookNoSheet";
        QTest::newRow("sheet part no worksheet") << "hm_notworksheet.xlsx" << "worksheetDamaged";
        QTest::newRow("zip bomb") << "hm_bomb.xlsx" << "workbookDamaged";
        QTest::newRow("two million strings") << "hm_twomillion.xlsx" << "workbookDamaged";
        QTest::newRow("not a package") << "ready" << "notAWorkbook";
    }

    // The English translation is installed so that tr turns the source text into what the user
    // reads. It is removed before the comparisons.
    void failures()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/en_US.qm")));
        QCoreApplication::installTranslator(&english);
        KAVTableModel m;
        m.setRectWidth(200);
        import(m, fixture("lx_basic.xlsx"));
        // A good import comes first, so the test can prove that a failure leaves the previous
        // table untouched.
        const QByteArray before = m.documentData();
        const Outcome o = import(m, fixture(file));
        // the text of the message, its file (and worksheet) left open
        const QString text = KAVTableModel::tr(message.toUtf8().constData());
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(o.messages.size(), 1);
        // QRegularExpression::escape turns a placeholder such as %1 into \%1, and the inner
        // pattern replaces each of those with .+, so any file or worksheet name matches.
        QRegularExpression shape(QLatin1Char('^')
                                 + QRegularExpression::escape(text).replace(QRegularExpression("\\\\%\\d"), ".+")
                                 + QLatin1Char('$'));
        // text differing from message proves the translation was found; otherwise the match would
        // compare the source text with itself.
        QVERIFY2(text != message && shape.match(o.messages.first()).hasMatch(), qPrintable(o.messages.first()));
        // The missing-file message is the only one not required to name the file.
        if (message != "cannotFindFile")
            QVERIFY2(o.messages.first().contains(QFileInfo(fixture(file)).fileName()), qPrintable(o.messages.first()));
        // A failure offers no sheet, changes no data and leaves no workbook open.
        QCOMPARE(o.loaded, 0);
        QVERIFY(o.found.isEmpty());
        QCOMPARE(m.documentData(), before);
        QVERIFY(!m.hasWorkbook());
    }

    // An empty worksheet loads nothing and reports nothing, but the workbook stays open until the
    // next import replaces it.
    void emptyWorksheetChangesNothing()
    {
        KAVTableModel m;
        m.setRectWidth(200);
        const QByteArray before = m.documentData();
        const Outcome o = import(m, fixture("hm_empty.xlsx"));
        QVERIFY(o.messages.isEmpty());
        QCOMPARE(o.loaded, 0);
        QCOMPARE(m.documentData(), before);
        QVERIFY(m.hasWorkbook()); // the workbook stays open
        // A new import replaces the open workbook.
        QCOMPARE(import(m, fixture("lx_basic.xlsx")).loaded, 1);
        QVERIFY(!m.hasWorkbook());
    }

    // Each import runs in a process of its own, so the peak is that import's alone.
    void limitsInBoundedMemory_data()
    {
        // The limits are 128 MiB and 64 MiB, counted in bytes.
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("zip bomb") << "hm_bomb.xlsx" << (qint64(128) << 20);
        QTest::newRow("two million strings") << "hm_twomillion.xlsx" << (qint64(128) << 20);
        QTest::newRow("stray cell") << "lx_stray.xlsx" << (qint64(64) << 20);
        QTest::newRow("opposite corners") << "lx_corner.xlsx" << (qint64(64) << 20);
        QTest::newRow("one merge over the worksheet") << "hm_farmerge.xlsx" << (qint64(64) << 20);
    }

    void limitsInBoundedMemory()
    {
        QFETCH(QString, file);
        QFETCH(qint64, limit);
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer's shadow memory inflates resident size, so the measurement would
        // mean nothing.
        QSKIP("resident memory is no measure under the address sanitizer");
#endif
        // In the parent, the binary is rerun for this one function and data tag with the marker
        // variable set. The child has a fresh high-water mark, its summary and failure lines are
        // forwarded, and its exit code decides the result.
        if (qEnvironmentVariableIsEmpty("SORVANE_XLSX_CHILD")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("SORVANE_XLSX_CHILD", "1");
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("limitsInBoundedMemory:") + QString::fromLatin1(QTest::currentDataTag())});
            QVERIFY(child.waitForFinished(300000));
            const QByteArray out = child.readAllStandardOutput();
            for (const QByteArray &line : out.split('\n'))
                if (line.contains("peak growth") || line.startsWith("FAIL") || line.contains("Loc:"))
                    qInfo("%s", line.constData());
            QCOMPARE(child.exitCode(), 0);
            return;
        }
        KAVTableModel m;
        m.setRectWidth(200);
        const QByteArray before = m.documentData();
        // Growth is measured from resident size just before the import to the process peak after
        // it.
        const qint64 start = PeakMemory::current();
        QElapsedTimer t;
        t.start();
        const Outcome o = import(m, fixture(file));
        const qint64 growth = PeakMemory::peak() - start;
        qInfo("%s: %lld ms, peak growth %lld bytes", qPrintable(file), t.elapsed(), growth);
        QVERIFY2(growth < limit, qPrintable(QString::number(growth)));
        // No translator is installed in this process, so the expected failure message is the
        // source text itself.
        if (file == "lx_stray.xlsx") {
            // A far stray cell costs no dense table: the cells that are kept make it.
            QCOMPARE(o.loaded, 1);
            // The stray cell far away is dropped by the cut: 2 rows and 3 columns of 65 are kept,
            // and the message reports that cut.
            QCOMPARE(m.rowHeights().size(), 2);
            QCOMPARE(m.colWidths(), QVector<int>(3, 65));
            QVERIFY2(cutSays(o.messages, file, 2, 3), qPrintable(o.messages.join('|')));
            QCOMPARE(m.cell(1, 2)->text, QString("5"));
        } else if (file == "hm_farmerge.xlsx") {
            // A merged range over empty cells makes no dense table of them.
            QCOMPARE(o.loaded, 1);
            // The merge over empty cells is dropped along with them, leaving one cell, and the
            // import must finish within a second.
            QCOMPARE(m.rowHeights().size(), 1);
            QCOMPARE(m.colWidths().size(), 1);
            QVERIFY(m.merges().isEmpty());
            QCOMPARE(m.cell(0, 0)->text, QString("first"));
            QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        } else if (file == "lx_corner.xlsx") {
            QCOMPARE(o.loaded, 1);
            QCOMPARE(m.rowHeights().size(), 1);
            // The opposite corner is cut away, so the one column takes width 198.
            QCOMPARE(m.colWidths(), QVector<int>(1, 198));
            QVERIFY2(cutSays(o.messages, file, 1, 1), qPrintable(o.messages.join('|')));
            QCOMPARE(m.cell(0, 0)->text, QString("first"));
            // What was imported is what the sheet saves and reads back.
            KAVInfo sheet(KAVInfo::Sheet, 2);
            // Saving to a KAVInfo and reading back through paraString must give the same data the
            // import produced.
            KAVTableModel::of(&sheet)->setDocumentData(QString::fromUtf8(m.documentData()));
            KAVInfo again(KAVInfo::Sheet, 2);
            again.setParaString(sheet.paraString(true), true);
            QCOMPARE(KAVTableModel::of(&again)->documentData(), m.documentData());
        } else {
            QCOMPARE(o.messages, QStringList{"workbookDamaged"});
            QCOMPARE(m.documentData(), before);
        }
    }

    // The whole road from file to picture: the imported LibreOffice worksheet, texts emptied,
    // draws as the table peer draws the expectation peer's table.
    void importedTablesDraw()
    {
        // The peer's reading of the worksheet at width 200 is the only expectation, and its cells
        // are keyed by r * cols + c below.
        const QVector<QJsonObject> want = expected(fixture("lo_book.xlsx"), "S,2", {200});
        QCOMPARE(want.size(), 1);
        const QJsonObject t = want.first();
        const int rows = t.value("rows").toInt(), cols = t.value("cols").toInt();
        QJsonArray cells;
        QHash<int, QJsonArray> stored;
        for (const QJsonValue &v : t.value("cells").toArray())
            stored.insert(v.toArray().at(0).toInt() * cols + v.toArray().at(1).toInt(), v.toArray());
        for (int r = 0; r < rows; ++r) {
            QJsonArray line;
            for (int c = 0; c < cols; ++c) {
                // Cells the peer did not list get these defaults; listed cells take background
                // from index 3 and alignment from index 4 of the peer's cell array.
                QJsonObject cell{{"Font", "tlei,13,0,0,0"}, {"Text", ""}, {"FColor", "#ff0000"},
                                 {"align", 132}, {"BColor", "#000000"}};
                if (stored.contains(r * cols + c)) {
                    const QJsonArray a = stored.value(r * cols + c);
                    const QString bg = a.at(3).toString();
                    // An invalid colour is written, and drawn, as black.
                    cell["BColor"] = bg.isEmpty() ? QString("#000000") : "#" + bg.mid(3).toLower();
                    cell["align"] = a.at(4).toInt();
                }
                line.append(cell);
            }
            cells.append(line);
        }
        const QJsonObject table{{"cells", cells}, {"colWidths", t.value("widths")},
                                {"rowHeights", t.value("heights")}, {"gridColor", "#ff0000"},
                                {"merges", t.value("merges")}};
        bool ok = false;
        // First the peer turns the JSON table into a table document, then a draw job renders it to
        // peer.png at 200 by 80.
        const QByteArray doc = testsupport::runPillowPeer("tabledoc.py", {"write"}, QJsonDocument(table).toJson(), &ok);
        QVERIFY(ok);
        QTemporaryDir dir;
        QFile docFile(dir.filePath("doc.json"));
        QVERIFY(docFile.open(QIODevice::WriteOnly));
        docFile.write(doc);
        docFile.close();
        const QString peerPng = dir.filePath("peer.png");
        const QJsonArray jobs{QJsonObject{{"doc", docFile.fileName()}, {"showWay", 0}, {"rectWidth", 200},
                                          {"rectHeight", 80}, {"index", -1}, {"out", peerPng}}};
        QFile jobFile(dir.filePath("jobs.json"));
        QVERIFY(jobFile.open(QIODevice::WriteOnly));
        jobFile.write(QJsonDocument(jobs).toJson());
        jobFile.close();
        testsupport::runPillowPeer("tabledoc.py", {"draw", jobFile.fileName()}, {}, &ok);
        QVERIFY(ok);
        const QImage peer = QImage(peerPng).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!peer.isNull());

        KAVTableModel m;
        m.setRectWidth(200);
        QCOMPARE(import(m, fixture("lo_book.xlsx"), "S,2").loaded, 1);
        QImage withTexts;
        // h is set to 80 before each draw, so both drawings start from the same height.
        int h = 80;
        m.drawTable(withTexts, 200, h, 0, -1);
        QDir().mkpath(testsupport::artefactFolder());
        withTexts.save(testsupport::artefactFolder() + "/lo_book_S2.png"); // for a person to look at
        // Texts are emptied because the expectation table carries none, so only grid, sizes,
        // colours and merges are compared.
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c)
                m.setData(m.index(r, c), QString(), Qt::EditRole);
        QImage ours;
        h = 80;
        m.drawTable(ours, 200, h, 0, -1);
        SORVANE_COMPARE_IMAGES(ours, peer, "lo_book_S2");
    }

private:
    // The workbook's sheet imported at three widths holds what the peer reads from it.
    static void holdsAgainstThePeer()
    {
        // Each of the three widths gets a fresh model, and the peer must report status ok for each
        // one. A cut entry holds the row and column counts the cut message must name; with no cut,
        // there must be no message.
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        const QList<int> widths{64, 200, 1000};
        const QVector<QJsonObject> want = expected(fixture(file), sheet, widths);
        QCOMPARE(want.size(), widths.size());
        for (int i = 0; i < widths.size(); ++i) {
            QCOMPARE(want.at(i).value("status").toString(), QString("ok"));
            KAVTableModel m;
            m.setRectWidth(widths.at(i));
            const Outcome o = import(m, fixture(file), sheet == "-" ? QString() : sheet);
            QCOMPARE(o.loaded, 1);
            const QString diff = differs(m, want.at(i));
            QVERIFY2(diff.isEmpty(), qPrintable(QString("width %1: %2").arg(widths.at(i)).arg(diff)));
            const QJsonArray cut = want.at(i).value("cut").toArray();
            QVERIFY2(cut.isEmpty() ? o.messages.isEmpty() : cutSays(o.messages, file, cut.at(0).toInt(), cut.at(1).toInt()),
                     qPrintable(o.messages.join('|')));
            QCOMPARE(tablechecks::invariantFault(m), QString());
        }
    }
};

SORVANE_TEST_MAIN(TestExcelImport)
#include "tst_excelimport.moc"
