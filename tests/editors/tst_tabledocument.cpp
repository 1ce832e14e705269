/*
 * Tests how the table model reads and writes its JSON document and how that document survives
 * being stored in a sheet item. Most tests build documents with the helpers here, load them with
 * setDocumentData, and compare the result with tablechecks::state or with documentData. A separate
 * peer program, run through testsupport, reads and writes the same documents, so both readers and
 * writers must agree byte for byte. Other tests check the size limit, the note left when a table
 * is cut to fit, and the messages sent when a change is refused.
 */
#include <QSignalSpy>
#include <QTemporaryDir>

#include "TableChecks.h"
#include "model/KAVInfo.h"

namespace {

// Separator placed between the fields of a sheet's para string in
// packedFieldDeclaringTwoGigabytes.
const QString H = QStringLiteral("-K)H(V-");

// Returns an empty array when the file cannot be opened, so a caller can tell a missing file from
// a read one only by checking for emptiness.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A document of a table of `rows` x `cols` default cells with the given extra members.
QByteArray document(int rows, const QVector<int> &widths, const QJsonObject &extra = {},
                    int cellCount = -1)
{
    // Sizes are written as comma-joined strings, and every row gets a height of 14.
    QStringList w, h;
    for (int x : widths)
        w << QString::number(x);
    for (int r = 0; r < rows; ++r)
        h << QStringLiteral("14");
    QJsonArray cells;
    // A negative cellCount means one cell per row and column, for example 3 rows by 3 widths gives
    // 9. A count given explicitly lets a test write too few or too many cells.
    const int n = cellCount < 0 ? rows * widths.size() : cellCount;
    // Every cell gets the same attributes, and its text is its index, so a test can see which
    // cells were kept.
    for (int i = 0; i < n; ++i)
        cells.append(QJsonObject{{"Font", QStringLiteral("tlei,13,0,0,0")}, {"Text", QString::number(i)},
                                 {"FColor", "#ff0000"}, {"align", 132}, {"BColor", "#000000"}});
    QJsonObject o{{"colWidths", w.join(',')}, {"rowHeights", h.join(',')},
                  {"gridColor", "#ff0000"}, {"cells", cells}, {"merges", QJsonArray()}};
    // Entries in extra replace the defaults of the same name, since QJsonObject::insert overwrites
    // an existing key.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return QJsonDocument(o).toJson();
}

// Each merge is written as an object holding one comma-separated string under "m".
QJsonArray mergeArray(const QStringList &entries)
{
    QJsonArray a;
    for (const QString &e : entries)
        a.append(QJsonObject{{"m", e}});
    return a;
}

} // namespace

// A table as its item saves it and reads it back.
static QByteArray readBack(KAVTableModel &m)
{
    // Stores the table's document in one sheet item, writes that item's para string, and reads the
    // string into a fresh item. The table of the fresh item is what a save and load would give
    // back.
    KAVInfo sheet(KAVInfo::Sheet, 2);
    KAVTableModel::of(&sheet)->setDocumentData(QString::fromUtf8(m.documentData()));
    KAVInfo again(KAVInfo::Sheet, 2);
    again.setParaString(sheet.paraString(true), true);
    return KAVTableModel::of(&again)->documentData();
}

class TestTableDocument : public QObject
{
    Q_OBJECT
    QHash<QByteArray, QJsonObject> m_peerReadings;

private slots:
    void peerSelfTest()
    {
        bool ok = false;
        // The peer must answer "ok" to its own self test, otherwise the peer comparisons below
        // prove nothing.
        QCOMPARE(testsupport::runPillowPeer("tabledoc.py", {"selftest"}, {}, &ok).trimmed(), QByteArray("ok"));
        QVERIFY(ok);
    }

    void roundTripKeepsTheTable()
    {
        // Builds a table that uses every saved attribute: sizes, fonts, escaped and non-ASCII
        // text, colours, alignment, grid colour and a merge.
        KAVTableModel m;
        m.setRectWidth(200);
        m.addColumn(1, 1);
        m.setColWidth(0, 33);
        m.setRowHeight(4, 20);
        QFont bold("Sans");
        bold.setPixelSize(17);
        bold.setWeight(75);
        bold.setItalic(true);
        QFont light("Serif");
        light.setPixelSize(9);
        light.setWeight(25);
        light.setUnderline(true);
        m.setData(m.index(0, 0), bold, Qt::FontRole);
        m.setData(m.index(0, 1), light, Qt::FontRole);
        m.setData(m.index(1, 1), "温度 \"q\" \\ a,b\n\tend", Qt::EditRole);
        m.setData(m.index(2, 2), "#123456", Qt::BackgroundRole);
        m.setData(m.index(2, 3), "#abcdef", Qt::ForegroundRole);
        m.setData(m.index(3, 0), 65, Qt::TextAlignmentRole);
        m.setGridColor(QColor("#00ff00"));
        m.mergeCells({m.index(3, 1), m.index(4, 2)});

        KAVTableModel back;
        // The spy checks that one successful load is signalled for one setDocumentData call.
        QSignalSpy loaded(&back, &KAVTableModel::loadSuccess);
        back.setDocumentData(QString::fromUtf8(m.documentData()));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(tablechecks::state(back), tablechecks::state(m));
        // The written bytes must match exactly, not only the state, so writing is deterministic.
        QCOMPARE(back.documentData(), m.documentData());
        QCOMPARE(back.data(back.index(0, 0), Qt::FontRole).value<QFont>().weight(), 75);
        QVERIFY(back.data(back.index(0, 0), Qt::FontRole).value<QFont>().italic());
        // The light font of weight 25 is expected back with weight 50, while the bold weight of 75
        // survives. The light font is also expected back with NoAntialias.
        QCOMPARE(back.data(back.index(0, 1), Qt::FontRole).value<QFont>().weight(), 50);
        QVERIFY(back.data(back.index(0, 1), Qt::FontRole).value<QFont>().underline());
        QCOMPARE(back.data(back.index(0, 1), Qt::FontRole).value<QFont>().styleStrategy(), QFont::NoAntialias);
    }

    void unreadableTextChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not JSON") << "cells: none";
        QTest::newRow("cut short") << "{\"colWidths\": \"1,2\"";
        QTest::newRow("JSON with trailing junk") << "{} x";
    }
    // For each unreadable text the model must stay as it was: same bytes, no loadSuccess, and no
    // reset started.
    void unreadableTextChangesNothing()
    {
        QFETCH(QString, text);
        KAVTableModel m;
        m.setRectWidth(200);
        const QByteArray before = m.documentData();
        QSignalSpy loaded(&m, &KAVTableModel::loadSuccess);
        QSignalSpy resets(&m, &KAVTableModel::modelAboutToBeReset);
        m.setDocumentData(text);
        QCOMPARE(m.documentData(), before);
        QCOMPARE(loaded.size(), 0);
        QCOMPARE(resets.size(), 0);
    }

    // Outside documents (projects, read-back, cloud) are read to a sound table: what
    // the peer, written from the document's description, reads from them as well.
    void hostileDocuments_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("merges");
        // The peer reads every document of the table in one start.
        QList<QByteArray> docs;
        // Each row is also collected in docs, so the peer can be started once for all rows of this
        // table.
        auto row = [&docs](const char *name, const QByteArray &doc, int rows, int cols, const QString &merges) {
            QTest::newRow(name) << doc << rows << cols << merges;
            docs << doc;
        };
        const QVector<int> three{20, 20, 20};
        auto withMerges = [&](const QStringList &m) { return document(3, three, {{"merges", mergeArray(m)}}); };
        row("merge with three parts", withMerges({"0,0,2"}), 3, 3, "");
        // The merge that runs past the last row is dropped rather than clipped. The one inside the
        // table is kept.
        row("merge past the end", withMerges({"0,0,5,1", "1,1,2,2"}), 3, 3, "1,1,2,2");
        row("column -1", withMerges({"0,-1,2,2"}), 3, 3, "");
        row("row -2", withMerges({"-2,0,3,1"}), 3, 3, "");
        row("span 0", withMerges({"0,0,0,2", "0,0,2,0"}), 3, 3, "");
        row("not numbers", withMerges({"a,0,1,2", "0,0,1,x", "0,0,1.5,2"}), 3, 3, "");
        // Merges are kept in order unless they overlap one already kept. Only the second merge,
        // which lies inside the first, is dropped.
        row("overlapping", withMerges({"0,0,2,2", "1,1,2,2", "2,2,1,1", "2,0,1,2"}), 3, 3, "0,0,2,2 2,2,1,1 2,0,1,2");
        row("huge spans", withMerges({"0,0,2147483647,2147483647", "0,0,9223372036854775807,1"}), 3, 3, "");
        // Anchors and spans that overflow any integer type are dropped. Only the ordinary last
        // merge remains.
        row("huge anchors",
            withMerges({"9223372036854775807,0,1,1", "0,9223372036854775807,1,1",
                        "1,1,9223372036854775807,9223372036854775807", "-9223372036854775808,0,1,1", "0,0,1,2"}),
            3, 3, "0,0,1,2");
        // Four cells for a 3x3 table still give 3 rows, and the missing cells are filled in.
        row("too few cells: rows padded", document(3, three, {}, 4), 3, 3, "");
        row("too many cells", document(2, three, {}, 11), 2, 3, "");
        row("negative and odd sizes", document(2, three, {{"colWidths", "-5,x,,70000"}, {"rowHeights", "14,-1"}}), 2, 3, "");
        row("rows but no columns", document(2, {}, {}), 2, 0, "");
        row("cells not an array", document(2, three, {{"cells", "x"}}), 2, 3, "");
        row("cells of other types", document(1, three, {{"cells", QJsonArray{1, "a", QJsonArray()}}}), 1, 3, "");
        QJsonArray fonts;
        for (const char *f : {"", "Sans", "Sans,20", "Sans,0,1", "Sans,-3,1,1", "Sans,x,1,1,1", ",,,,", "tlei,13,1,0,0,extra"})
            fonts.append(QJsonObject{{"Font", f}, {"FColor", "nonsense"}, {"BColor", "#12345"}, {"align", "x"}});
        row("fonts with 0 to 6 parts, invalid colours", document(1, QVector<int>(8, 5), {{"cells", fonts}, {"gridColor", 7}}), 1, 8, "");
        QJsonArray aligns;
        for (const QJsonValue &a : {QJsonValue(132.5), QJsonValue(1e10), QJsonValue(true), QJsonValue(33.0), QJsonValue(-1)})
            aligns.append(QJsonObject{{"align", a}, {"Text", QJsonValue(7)}});
        row("alignments and texts of other types", document(1, QVector<int>(5, 5), {{"cells", aligns}}), 1, 5, "");
        QStringList million;
        for (int i = 0; i < 1000000; ++i)
            million << QStringLiteral("1");
        // A million widths and three heights are expected to read as 3 rows by 32766 columns.
        row("a million column widths", document(0, {}, {{"colWidths", million.join(',')}, {"rowHeights", "14,14,14"}}), 3, 32766, "");
        // Only two of the three 30000-high rows are expected to survive. Neither merge is expected
        // to remain.
        row("rows past the height limit, merge clipped",
            document(0, {10}, {{"rowHeights", QString("30000,30000,30000")},
                               {"merges", mergeArray({"1,0,2,1", "2,0,1,1"})}}),
            2, 1, "");
        bool ok = false;
        // If the peer fails, ok is false and the map stays empty. Every row then fails at the
        // contains check in hostileDocuments instead of here.
        const QVector<QJsonObject> states = tablechecks::peerStates(docs, &ok);
        m_peerReadings.clear();
        for (int i = 0; ok && i < docs.size(); ++i)
            m_peerReadings.insert(docs.at(i), states.at(i));
    }
    // Each hostile document must give a table that passes the invariant check, with the expected
    // size and merges. It must also agree with the peer's reading.
    void hostileDocuments()
    {
        QFETCH(QByteArray, doc);
        KAVTableModel m;
        m.setDocumentData(QString::fromUtf8(doc));
        QCOMPARE(tablechecks::invariantFault(m), QString());
        QTEST(m.rowCount(), "rows");
        QTEST(m.columnCount(), "cols");
        QStringList merges;
        for (const tagMerge &g : m.merges())
            merges << QString("%1,%2,%3,%4").arg(g.row).arg(g.col).arg(g.rowSpan).arg(g.colSpan);
        QTEST(merges.join(' '), "merges");
        QVERIFY2(m_peerReadings.contains(doc), "the peer read no such document");
        const QJsonObject peer = m_peerReadings.value(doc);
        const QJsonObject ours = tablechecks::state(m);
        // Only the keys our state has are compared. A key the peer lacks compares as an undefined
        // value and fails.
        for (const QString &key : ours.keys())
            QVERIFY2(ours.value(key) == peer.value(key), qPrintable(key));
    }

    void tablesBeyondTheLimits()
    {
        // 2000 rows x 1000 columns: rows past the cell budget are cut from the bottom.
        QStringList w, h;
        for (int i = 0; i < 1000; ++i)
            w << "1";
        for (int i = 0; i < 2000; ++i)
            h << "1";
        KAVTableModel m;
        // The first merge starts on row 383, the last kept row, so it is clipped to one row. The
        // second starts on row 384, which is cut, so it is dropped.
        m.setDocumentData(QString::fromUtf8(document(0, {}, {{"colWidths", w.join(',')}, {"rowHeights", h.join(',')},
                                                             {"merges", mergeArray({"383,0,3,2", "384,5,1,1"})}})));
        QCOMPARE(m.columnCount(), 1000);
        QCOMPARE(m.rowCount(), 384);
        QCOMPARE(m.merges().size(), 1);
        QCOMPARE(m.merges().first().rowSpan, 1);
        QCOMPARE(m.merges().first().colSpan, 2);
        QCOMPARE(tablechecks::invariantFault(m), QString());
        QCOMPARE(m.cutNote(), QString("A table was larger than a sheet can hold; only its first 384 rows and 1000 "
                                      "columns were kept."));
        // A table read whole says nothing.
        m.setDocumentData(QString::fromUtf8(document(2, {40, 40})));
        QCOMPARE(m.cutNote(), QString());
    }

    // A font name is written as it was read, whatever it holds: percent signs and digits
    // are text, never places for the numbers that follow it.
    void fontNamesReadBackAsTheyAre_data()
    {
        QTest::addColumn<QString>("font");
        QTest::newRow("percent zero") << QStringLiteral("A%0B,13,1,0,0");
        QTest::newRow("every place") << QStringLiteral("%1%2%3%4%5,20,0,1,1");
        QTest::newRow("percent sign alone") << QStringLiteral("100% Sans,9,0,0,0");
        QTest::newRow("places in a long name") << QStringLiteral("x%99 %L1 %%2,16,1,1,0");
    }
    void fontNamesReadBackAsTheyAre()
    {
        QFETCH(QString, font);
        // Starts from a one-cell document and replaces only that cell's Font string.
        QJsonObject doc = QJsonDocument::fromJson(document(1, {40})).object();
        QJsonArray cells = doc.value("cells").toArray();
        QJsonObject cell = cells.at(0).toObject();
        cell.insert("Font", font);
        cells.replace(0, cell);
        doc.insert("cells", cells);
        KAVTableModel m;
        m.setDocumentData(QString::fromUtf8(QJsonDocument(doc).toJson()));
        const QJsonObject written = QJsonDocument::fromJson(m.documentData()).object();
        QCOMPARE(written.value("cells").toArray().at(0).toObject().value("Font").toString(), font);
        // The computed document size must match the written bytes even for font names holding
        // percent signs.
        QCOMPARE(m.documentSize(), qint64(m.documentData().size()));
    }

    // The document's size is known without writing it, to the byte: texts with every
    // kind of escape, fonts, alignments of any size, merges, invalid colours. Its bound
    // holds whatever sizes the lines are given and wherever the merges move.
    void documentSizeIsWhatIsWritten()
    {
        KAVTableModel m;
        // The size must agree with the written bytes for a fresh model, after newSheet, and after
        // each group of edits below.
        QCOMPARE(m.documentSize(), qint64(m.documentData().size()));
        m.newSheet(3, 4);
        QCOMPARE(m.documentSize(), qint64(m.documentData().size()));
        // The texts cover JSON escapes, control characters, DEL, multi-byte UTF-8, lone
        // surrogates, U+FFFF and a long run.
        const QStringList texts{QString("a\"b\\c\nd\te\x1f f/\x7f"), QString::fromUtf8("ü✓😀 中文"),
                                QString(QChar(0xD800)) + "x" + QChar(0xDC00), QString(QChar(0xFFFF)),
                                QString(300, QChar('x'))};
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY(m.setData(m.index(i % 3, i % 4), texts.at(i)));
        QFont odd(QString::fromUtf8("Fam \"ily\" 宋体"));
        odd.setPointSize(9); // no pixel size: written as -1
        QVERIFY(m.setData(m.index(1, 1), odd, Qt::FontRole));
        // Each alignment value is set in turn on the same cell, from negative up to INT_MAX.
        for (int align : {-5, 0, 1000000, 2147483647})
            QVERIFY(m.setData(m.index(2, 3), align, Qt::TextAlignmentRole));
        QVERIFY(m.setData(m.index(0, 3), QString("not a colour"), Qt::BackgroundRole));
        QVERIFY(m.mergeCells({m.index(0, 0), m.index(1, 1)}));
        QVERIFY(m.mergeCells({m.index(2, 2), m.index(2, 3)}));
        QCOMPARE(m.documentSize(), qint64(m.documentData().size()));
        // The bound is an estimate that must never be below the real size.
        const qint64 bound = m.documentBound();
        QVERIFY(bound >= m.documentSize());
        m.addRow(0, 3000); // moves the merges down: their numbers grow
        for (int c = 0; c < m.columnCount(); ++c)
            m.setColWidth(c, 65534);
        for (int r = 0; r < m.rowCount(); ++r)
            m.setRowHeight(r, 65534);
        QCOMPARE(m.documentSize(), qint64(m.documentData().size()));
        QVERIFY(m.documentBound() >= m.documentSize());
        // After 3000 rows are added, the bound may grow by at most a fixed allowance per added
        // row.
        QVERIFY(m.documentBound() - bound <= 3000 * (4 * 173 + 6));
    }

    // What a table holds is what its item saves and reads back (each case below): a new
    // sheet asked for larger than a sheet can hold is made as large as reads back, and says
    // so; a table grown to the limit by texts refuses the change past it; a document read
    // past the limit keeps the rows that fit, and says so.
    void whatATableHoldsReadsBack()
    {
        KAVTableModel m;
        m.setRectWidth(1024);
        QSignalSpy said(&m, &KAVTableModel::message);
        // Asking for 1024 by 1024 cells exceeds what a sheet holds. The sheet keeps 1024 columns
        // and gets fewer rows, which one message reports.
        m.newSheet(1024, 1024);
        QCOMPARE(said.count(), 1);
        QCOMPARE(said.first().value(0).toString(),
                 QString("The sheet was made with %1 rows and 1024 columns, as many as a sheet can hold.")
                     .arg(m.rowCount()));
        QVERIFY(m.rowCount() > 300);
        // The sheet made this way must still fit the byte limit and read back unchanged through an
        // item.
        QVERIFY(m.documentSize() <= KAVSheetTable::maxDocumentBytes);
        QCOMPARE(readBack(m), m.documentData());
        said.clear();
        // Once the sheet is full, adding a row is refused with a message.
        m.addRow(-1, 1);
        QCOMPARE(said.count(), 1);
        QCOMPARE(said.first().value(0).toString(), QString("A sheet cannot hold more rows or columns."));
    }

    // Texts up to the limit: the change past it is not made.
    void whatATableHoldsReadsBackTexts()
    {
        KAVTableModel texts;
        texts.newSheet(1, 3);
        QSignalSpy refused(&texts, &KAVTableModel::message);
        // Each text takes a third of the byte limit, so two fit and the third would push the
        // document past it.
        const QString third(KAVSheetTable::maxDocumentBytes / 3, QChar('t'));
        QVERIFY(texts.setData(texts.index(0, 0), third));
        QVERIFY(texts.setData(texts.index(0, 1), third));
        // The refused setData returns false and leaves the cell's text empty.
        QVERIFY(!texts.setData(texts.index(0, 2), third));
        QCOMPARE(texts.cell(0, 2)->text, QString());
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().value(0).toString(),
                 QString("This change was not made: a sheet's table may take at most 64 MiB when saved."));
        QCOMPARE(readBack(texts), texts.documentData());
    }

    // Read past the limit (a document as compact as JSON allows writes longer): the rows
    // that fit are kept.
    void whatATableHoldsReadsBackPastTheLimit()
    {
        QJsonArray cells;
        // Four texts of 17 MiB each: three take 51 MiB and fit the 64 MiB limit, while the fourth
        // would reach 68 MiB, so 3 rows are expected.
        const QString long17(17 << 20, QChar('l'));
        for (int i = 0; i < 4; ++i)
            cells.append(QJsonObject{{"Text", long17}});
        KAVTableModel past;
        past.setDocumentData(QString::fromUtf8(QJsonDocument(QJsonObject{{"colWidths", "40"},
                                                                         {"rowHeights", "14,14,14,14"},
                                                                         {"cells", cells}})
                                                   .toJson(QJsonDocument::Compact)));
        QCOMPARE(past.rowCount(), 3);
        QCOMPARE(past.cutNote(),
                 QString("A table was larger than a sheet can hold; only its first 3 rows and 1 columns were kept."));
        QCOMPARE(readBack(past), past.documentData());
    }

    // Tables made by edits, written by the model, read by the peer: the same table.
    void ourDocumentsReadByThePeer()
    {
        // A fixed seed makes the 60 random edits on each of the 12 tables the same on every run.
        QRandomGenerator rng(33);
        QList<QByteArray> docs;
        QVector<QJsonObject> ours;
        for (int t = 0; t < 12; ++t) {
            KAVTableModel m;
            m.setRectWidth(150);
            for (int i = 0; i < 60; ++i)
                tablechecks::randomEdit(m, rng);
            // The table index goes into the text, so no two documents are equal.
            m.setData(m.index(0, 0), QString("ü \"x\" \\ \t\n\x01 ✓ %1").arg(t));
            docs << m.documentData();
            ours << tablechecks::state(m);
        }
        bool ok = false;
        const QVector<QJsonObject> peer = tablechecks::peerStates(docs, &ok);
        QVERIFY(ok);
        for (int t = 0; t < 12; ++t)
            QCOMPARE(peer.at(t), ours.at(t));
    }

    // Documents from the peer's own writer: we read the same table and write the
    // peer's bytes back exactly.
    void peerDocumentsReadByUs()
    {
        QTemporaryDir dir;
        bool ok = false;
        // The peer writes 40 random documents into the temporary directory, as table0.json through
        // table39.json.
        testsupport::runPeer("tabledoc.py", {"random", "7", "40", dir.path()}, {}, &ok);
        QVERIFY(ok);
        QList<QByteArray> docs;
        for (int i = 0; i < 40; ++i) {
            docs << readFile(dir.filePath(QString("table%1.json").arg(i)));
            QVERIFY(!docs.last().isEmpty());
        }
        const QVector<QJsonObject> peer = tablechecks::peerStates(docs, &ok);
        QVERIFY(ok);
        for (int i = 0; i < 40; ++i) {
            KAVTableModel m;
            m.setDocumentData(QString::fromUtf8(docs.at(i)));
            // Reading a peer document and writing it again must reproduce the peer's bytes
            // exactly.
            QCOMPARE(m.documentData(), docs.at(i));
            QCOMPARE(tablechecks::state(m), peer.at(i));
        }
        // Texts with escapes and other scripts, written by the peer.
        KAVTableModel m;
        m.newSheet(1, 2);
        m.setData(m.index(0, 1), QString("a\"b\\c\nd\te\x1f f/ü✓😀"));
        m.setData(m.index(0, 0), QString());
        // The peer is given our state as JSON and asked to write a document. Its bytes must equal
        // ours for escaped text and for an empty model.
        const QByteArray fromPeer = testsupport::runPeer(
            "tabledoc.py", {"write"}, QJsonDocument(tablechecks::state(m)).toJson(), &ok);
        QVERIFY(ok);
        QCOMPARE(m.documentData(), fromPeer);
        KAVTableModel empty;
        QCOMPARE(empty.documentData(),
                 testsupport::runPeer("tabledoc.py", {"write"}, QJsonDocument(tablechecks::state(empty)).toJson(), &ok));
    }

    // The packed field of a stored sheet is inflated within its limit only.
    void packedFieldDeclaringTwoGigabytes()
    {
        // Replaces the four-byte length that qCompress puts before its data, so the field declares
        // a size far above the limit. The inflated data itself is only 1000 bytes.
        QByteArray field("\x80\x00\x00\x00", 4);
        field += qCompress(QByteArray(1000, 'x')).mid(4);
        KAVInfo sheet(9, 2);
        sheet.setParaString(QStringList{"9", "1", "1", "17", "3", "0", QString::fromLatin1(field.toBase64())}.join(H), true);
        // The model is expected to refuse the field and leave the sheet's table empty.
        QCOMPARE(KAVTableModel::of(&sheet)->rowCount(), 0);
        QCOMPARE(KAVTableModel::of(&sheet)->columnCount(), 0);
        // Ties the limit named in the refusal message to the constant itself.
        QCOMPARE(int(KAVTableModel::maxDocumentBytes), 64 * 1024 * 1024);
    }
};

SORVANE_TEST_MAIN(TestTableDocument)
#include "tst_tabledocument.moc"
