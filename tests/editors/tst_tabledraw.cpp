/*
 * Checks how KAVTableModel draws a table, either whole or one page of a given height, against a
 * separate peer script, against expected sizes and pixels, and against cuts of the whole-table
 * picture. Jobs are written as JSON into one temporary folder. The peer prints one JSON result per
 * job and leaves its pictures there as PNG or raw files, and compareWithPeer pairs those results
 * by position with the model's own drawing of the same document. initTestCase registers the
 * built-in fonts and checks the folder before any table is drawn.
 */
#include <QTemporaryDir>

#include "TableChecks.h"
#include "support/ImageCompare.h"

namespace {

// One drawing request shared by both sides: a document path, the showWay passed to drawTable, the
// area size, a page index where -1 asks for the whole table, and an output path that peerDraw
// fills in when left empty.
struct Job
{
    QString doc;
    int showWay = 0;
    int rectWidth = 0;
    int rectHeight = 0;
    int index = -1;
    QString out;
};

// What the peer printed for one job: the table height it reports, its page band as [page,
// startRow, endRow, offset] (empty when not given), whether it produced no picture, and the
// picture read back.
struct PeerResult
{
    int rcHeight = 0;
    QJsonArray band;
    bool null = false;
    QImage image;
};

// The raw format is a text line "width height" followed by RGBA bytes, four per pixel. A missing
// file or a header without numbers gives a null image.
QImage readRaw(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray head = f.readLine();
    const QList<QByteArray> wh = head.trimmed().split(' ');
    const int w = wh.value(0).toInt(), h = wh.value(1).toInt();
    const QByteArray pixels = f.readAll();
    QImage rgba(reinterpret_cast<const uchar *>(pixels.constData()), w, h, w * 4, QImage::Format_RGBA8888);
    // The QImage above only points into pixels, which is freed on return; the conversion produces
    // an image that owns its own data, in the same format the model draws in.
    return rgba.convertToFormat(QImage::Format_ARGB32);
}

// Runs the peer's drawing on a list of jobs; the pictures are read back from raw files.
QVector<PeerResult> peerDraw(const QVector<Job> &jobs, const QString &folder, bool *ok)
{
    QJsonArray list;
    for (int i = 0; i < jobs.size(); ++i) {
        const Job &j = jobs.at(i);
        // The default output name carries the job's position, e.g. job 3 writes
        // "<folder>/out3.rgba", so the results can be matched back by index.
        const QString out = j.out.isEmpty() ? QString("%1/out%2.rgba").arg(folder).arg(i) : j.out;
        list.append(QJsonObject{{"doc", j.doc}, {"showWay", j.showWay}, {"rectWidth", j.rectWidth},
                                {"rectHeight", j.rectHeight}, {"index", j.index}, {"out", out}});
    }
    const QString jobFile = folder + "/jobs.json";
    QFile f(jobFile);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(list).toJson());
    f.close();
    // The peer reads the job file and prints a JSON array with one object per job, in job order.
    const QByteArray printed = testsupport::runPillowPeer("tabledoc.py", {"draw", jobFile}, {}, ok);
    QVector<PeerResult> results;
    const QJsonArray a = QJsonDocument::fromJson(printed).array();
    for (int i = 0; i < a.size(); ++i) {
        const QJsonObject o = a.at(i).toObject();
        PeerResult r;
        r.rcHeight = o.value("rcHeight").toInt();
        r.band = o.value("band").toArray();
        r.null = o.value("null").toBool();
        // The output path is taken from the written list, not from the job, so that a defaulted
        // path is used; a ".png" ending selects QImage loading and anything else the raw reader.
        const QString out = list.at(i).toObject().value("out").toString();
        if (!r.null)
            r.image = out.endsWith(".png") ? QImage(out).convertToFormat(QImage::Format_ARGB32) : readRaw(out);
        results << r;
    }
    // A missing or extra result fails the run even if the peer itself reported success.
    if (results.size() != jobs.size())
        *ok = false;
    return results;
}

QString writeDoc(const QString &folder, const QString &name, const QByteArray &doc)
{
    const QString path = folder + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(doc);
    return path;
}

// Our drawing of a job, on a model read from its document.
QImage ourDraw(const Job &j, int *rcHeight, KAVTableModel::PageBand *band = nullptr)
{
    QFile f(j.doc);
    f.open(QIODevice::ReadOnly);
    KAVTableModel m;
    m.setDocumentData(QString::fromUtf8(f.readAll()));
    m.setRectWidth(j.rectWidth);
    m.setRectHeight(j.rectHeight);
    QImage image;
    // drawTable uses h both ways: it receives the area height and returns the table height, which
    // the caller sees through rcHeight.
    int h = j.rectHeight;
    m.drawTable(image, j.rectWidth, h, j.showWay, j.index);
    *rcHeight = h;
    // A band is asked for only when a page is drawn into a positive area of a non-empty table;
    // otherwise the caller's band is left untouched.
    if (band && j.index >= 0 && j.rectHeight > 0 && m.rowCount() && m.columnCount())
        *band = m.pageBand(j.index, j.rectHeight, h);
    return image;
}

// Builds a document of rows × widths cells, each rowHeight high. Every cell gets its own
// background from its row and column so that a misplaced cell changes pixels: r=2, c=1 gives
// "#4a3503". Each merge string becomes one {"m": ...} entry.
QByteArray plainTable(int rows, const QVector<int> &widths, int rowHeight, const QStringList &merges = {},
                      const QString &grid = "#ff0000")
{
    QStringList w, h;
    for (int x : widths)
        w << QString::number(x);
    for (int r = 0; r < rows; ++r)
        h << QString::number(rowHeight);
    QJsonArray cells, m;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < widths.size(); ++c)
            cells.append(QJsonObject{{"Font", "tlei,13,0,0,0"}, {"Text", ""},
                                     {"FColor", "#ff0000"}, {"align", 132},
                                     {"BColor", QString("#%1%2%3").arg((r * 37) % 256, 2, 16, QChar('0'))
                                                    .arg((c * 53) % 256, 2, 16, QChar('0')).arg((r + c) % 256, 2, 16, QChar('0'))}});
    for (const QString &e : merges)
        m.append(QJsonObject{{"m", e}});
    return QJsonDocument(QJsonObject{{"colWidths", w.join(',')}, {"rowHeights", h.join(',')},
                                     {"gridColor", grid}, {"cells", cells}, {"merges", m}})
        .toJson();
}

} // namespace

class TestTableDraw : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // For each job, the table height, the null state, the band (when the peer gave one) and the
    // picture must all agree with the peer; the tag names the case, job position and page for
    // failure messages.
    void compareWithPeer(const QVector<Job> &jobs, const QString &name)
    {
        bool ok = false;
        const QVector<PeerResult> peer = peerDraw(jobs, m_dir.path(), &ok);
        QVERIFY(ok);
        for (int i = 0; i < jobs.size(); ++i) {
            int rc = 0;
            KAVTableModel::PageBand band;
            const QImage ours = ourDraw(jobs.at(i), &rc, &band);
            const QString tag = QString("%1-%2-page%3").arg(name).arg(i).arg(jobs.at(i).index);
            QVERIFY2(rc == peer.at(i).rcHeight, qPrintable(QString("%1: rcHeight %2, peer %3").arg(tag).arg(rc).arg(peer.at(i).rcHeight)));
            QCOMPARE(ours.isNull(), peer.at(i).null);
            if (!peer.at(i).band.isEmpty()) {
                const QJsonArray want = peer.at(i).band;
                QVERIFY2(QJsonArray({band.page, band.startRow, band.endRow, band.offset}) == want, qPrintable(tag));
            }
            if (!ours.isNull())
                SORVANE_COMPARE_IMAGES(ours, peer.at(i).image, tag);
        }
    }

private slots:
    void initTestCase()
    {
        // As the program does at its start, before any table is made.
        testsupport::registerBuiltInFonts();
        QVERIFY(m_dir.isValid());
    }

    void edgeCasesAgainstThePeer_data()
    {
        QTest::addColumn<QStringList>("merges");
        QTest::addColumn<int>("showWay");
        QTest::addColumn<int>("rectHeight");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rcHeight");
        QTest::addColumn<QSize>("size");
        // With 5 rows of 14 and widths 65, the sizes fit one-pixel lines around each row and
        // column: 5·14+6 = 76 high and 3·65+4 = 199 wide. A page picture is always the area
        // height, and index 9 lands on the last page.
        QTest::newRow("whole table") << QStringList() << 0 << 40 << -1 << 76 << QSize(199, 76);
        QTest::newRow("effect 17: strip") << QStringList() << 17 << 40 << -1 << 78 << QSize(199, 78);
        QTest::newRow("effect 18, table lower than the area: no strip") << QStringList() << 18 << 80 << -1 << 76 << QSize(199, 76);
        QTest::newRow("page 0") << QStringList() << 0 << 40 << 0 << 76 << QSize(199, 40);
        QTest::newRow("page 1") << QStringList() << 0 << 40 << 1 << 76 << QSize(199, 40);
        // 76 pixels at 40 per page give pages 0 and 1, so any later index draws page 1.
        QTest::newRow("page 9 is page 1") << QStringList() << 0 << 40 << 9 << 76 << QSize(199, 40);
        QTest::newRow("page 1 of effect 17") << QStringList() << 17 << 40 << 1 << 78 << QSize(199, 40);
        QTest::newRow("a merge pulls page 1 back") << QStringList{"1,0,3,2"} << 0 << 40 << 1 << 76 << QSize(199, 40);
        // 76 splits exactly into two pages of 38, so index 5 again draws page 1.
        QTest::newRow("exact pages") << QStringList() << 0 << 38 << 5 << 76 << QSize(199, 38);
    }
    void edgeCasesAgainstThePeer()
    {
        QFETCH(QStringList, merges);
        QFETCH(int, showWay);
        QFETCH(int, rectHeight);
        QFETCH(int, index);
        const QString doc = writeDoc(m_dir.path(), "edge.json", plainTable(5, {65, 65, 65}, 14, merges));
        const Job job{doc, showWay, 199, rectHeight, index, {}};
        int rc = 0;
        const QImage ours = ourDraw(job, &rc);
        QTEST(rc, "rcHeight");
        QTEST(ours.size(), "size");
        QCOMPARE(ours.format(), QImage::Format_ARGB32);
        compareWithPeer({job}, QTest::currentDataTag());
        // With showWay 17 the whole picture is two rows taller (78), and those rows, 76 and 77,
        // are black.
        if (showWay == 17 && index < 0) {
            QCOMPARE(ours.pixel(100, 77), qRgb(0, 0, 0));
            QCOMPARE(ours.pixel(100, 76), qRgb(0, 0, 0));
        }
        // Page 1 covers whole-picture rows 40 to 79: row 35 of the page is the table's bottom grid
        // line at 75, and rows 36 to 39 lie below the table and stay fully transparent.
        if (index == 1 && showWay == 0 && merges.isEmpty()) {
            QCOMPARE(ours.pixel(0, 35), qRgb(255, 0, 0));
            for (int y = 36; y < 40; ++y)
                QCOMPARE(ours.pixel(10, y), 0u);
        }
    }

    void pageBands_data()
    {
        QTest::addColumn<QStringList>("merges");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVector<int>>("band"); // page, start, end, offset
        // Rows have top lines at 0, 15, 30, 45 and 60, so a page starting at 40 falls inside row
        // 2, 10 pixels below its line: start 2, offset 10.
        QTest::newRow("page 1") << QStringList() << 1 << QVector<int>{1, 2, 4, 10};
        QTest::newRow("page 9") << QStringList() << 9 << QVector<int>{1, 2, 4, 10};
        // A merge over rows 1 to 3 pulls the start back to row 1, whose line is at 15, so the
        // offset becomes 40−15 = 25.
        QTest::newRow("merge rows 1-3") << QStringList{"1,0,3,1"} << 1 << QVector<int>{1, 1, 4, 25};
        QTest::newRow("merge in the pulled rows only") << QStringList{"1,0,3,1", "0,1,2,1"} << 1 << QVector<int>{1, 1, 4, 25};
        QTest::newRow("page 0, merge below its end") << QStringList{"2,2,3,1"} << 0 << QVector<int>{0, 0, 4, 0};
    }
    void pageBands()
    {
        QFETCH(QStringList, merges);
        QFETCH(int, index);
        QFETCH(QVector<int>, band);
        KAVTableModel m;
        m.setDocumentData(QString::fromUtf8(plainTable(5, {65, 65, 65}, 14, merges)));
        const KAVTableModel::PageBand b = m.pageBand(index, 40, 76);
        QCOMPARE((QVector<int>{b.page, b.startRow, b.endRow, b.offset}), band);
    }

    void emptyTablesAndNullPictures()
    {
        KAVTableModel m;
        QImage image(5, 5, QImage::Format_ARGB32);
        int h = 30;
        // On an empty model h comes back as -1, and the picture takes the area size and is filled
        // black.
        m.drawTable(image, 50, h, 0, 0);
        QCOMPARE(h, -1);
        QCOMPARE(image.size(), QSize(50, 30));
        QCOMPARE(image.pixel(49, 29), qRgb(0, 0, 0));
        // From here the test expects a 5 × 3 table, 76 pixels high.
        m.setRectWidth(200); // 5 x 3
        h = 0;
        // With no usable area the picture is null, yet h still reports the table height.
        m.drawTable(image, 200, h, 0, 0); // an area height below 1
        QVERIFY(image.isNull());
        QCOMPARE(h, 76);
        h = -5;
        m.drawTable(image, 200, h, 17, 3);
        QVERIFY(image.isNull());
        QCOMPARE(h, 78);
        // The whole-table picture is reused when it has the size.
        h = 40;
        // The second call must keep the same pixel buffer, which shows the picture was redrawn in
        // place instead of reallocated.
        m.drawTable(image, 200, h, 0, -1);
        const uchar *bits = image.constBits();
        m.drawTable(image, 200, h, 0, -1);
        QCOMPARE(image.constBits(), bits);
    }

    // Random tables with merges, below 32767 pixels: the whole table and every page
    // against the peer, and each page is the whole picture cut at its place.
    void randomTables()
    {
        bool ok = false;
        const int count = 200;
        // The peer writes count random documents, table0.json onward, from the fixed seed 1212;
        // the fixed generator seed 7 keeps the area heights and showWays repeatable.
        testsupport::runPeer("tabledoc.py", {"random", "1212", QString::number(count), m_dir.path()}, {}, &ok);
        QVERIFY(ok);
        QRandomGenerator rng(7);
        QVector<Job> jobs;
        for (int t = 0; t < count; ++t) {
            const QString doc = m_dir.filePath(QString("table%1.json").arg(t));
            KAVTableModel m;
            QFile f(doc);
            QVERIFY(f.open(QIODevice::ReadOnly));
            m.setDocumentData(QString::fromUtf8(f.readAll()));
            const int H = 20 + int(rng.bounded(180));
            const int showWay = rng.bounded(4) == 0 ? 17 : 0;
            // Rounding up gives the number of pages; the loop below runs one index past it, which
            // exercises the clamp to the last page.
            const int pages = (m.tableSize().height() + H - 1) / H;
            jobs << Job{doc, showWay, 100, H, -1, {}};
            for (int p = 0; p <= pages; ++p)
                jobs << Job{doc, showWay, 100, H, p, {}};
        }
        compareWithPeer(jobs, "random");
        for (const Job &j : jobs) {
            if (j.showWay != 0 || j.index < 0)
                continue;
            int rc = 0;
            const QImage page = ourDraw(j, &rc);
            Job whole = j;
            whole.index = -1;
            const QImage all = ourDraw(whole, &rc);
            int k = j.index;
            // The product is taken in 64 bits. A page past the end maps to the last page: rc 76
            // with height 38 gives k = 2 − 1 = 1, and with height 40 it gives k = 1 − 0 = 1.
            if (qint64(k) * j.rectHeight > rc)
                k = std::max(0, rc / j.rectHeight - (rc % j.rectHeight ? 0 : 1));
            SORVANE_COMPARE_IMAGES(page, all.copy(0, k * j.rectHeight, all.width(), j.rectHeight),
                                   QString("cut-%1").arg(j.index));
        }
    }

    // Colours with alpha and invalid colours: every page is the whole picture cut.
    void pagesAreCutsOfTheWholeTable()
    {
        QRandomGenerator rng(99);
        for (int t = 0; t < 20; ++t) {
            KAVTableModel m;
            m.setRectWidth(160);
            for (int i = 0; i < 40; ++i)
                tablechecks::randomEdit(m, rng);
            if (!m.rowCount() || !m.columnCount())
                continue;
            // The top-left cell gets a half-transparent background and the bottom-left cell an
            // unparsable one, while the grid alternates between a translucent green and an opaque
            // blue.
            m.setData(m.index(0, 0), "#80ff0000", Qt::BackgroundRole);
            m.setData(m.index(m.rowCount() - 1, 0), "nonsense", Qt::BackgroundRole);
            m.setGridColor(QColor(t % 2 ? "#4000ff00" : "#0000ff"));
            const int H = 15 + int(rng.bounded(40));
            QImage all, page;
            int rc = H;
            m.setRectHeight(H);
            m.drawTable(all, 160, rc, 0, -1);
            // Pages are drawn while their top is still inside the table, so the last page may
            // reach past the table's end.
            for (int k = 0; k * H < rc; ++k) {
                int h = H;
                m.drawTable(page, 160, h, 0, k);
                SORVANE_COMPARE_IMAGES(page, all.copy(0, k * H, all.width(), H), QString("t%1-k%2").arg(t).arg(k));
            }
        }
    }

    // Texts: inside its rectangle, in its colour only (no antialiasing); a merged block's
    // text once, across the grid lines it covers.
    void textsStayInTheirCells()
    {
        testsupport::registerBuiltInFonts();
        KAVTableModel m;
        m.setRectWidth(200);
        m.newSheet(6, 4);
        const QStringList colours{"#ffff00", "#00ff00", "#00ffff", "#ff00ff", "#ffffff"};
        // These are Qt::AlignmentFlag combinations, e.g. 132 is AlignHCenter|AlignVCenter and 1|32
        // is AlignLeft|AlignTop.
        const QVector<int> aligns{132, 1 | 32, 2 | 64, 4 | 128, 1 | 128};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) {
                const QModelIndex i = m.index(r, c);
                m.setData(i, QString("W%1%2 wide text").arg(r).arg(c));
                m.setData(i, colours.at((r + c) % 5), Qt::ForegroundRole);
                m.setData(i, aligns.at((r * 4 + c) % 5), Qt::TextAlignmentRole);
                // Each cell gets a distinct grey from 10·r+c, so a background pixel can be told
                // apart from text.
                m.setData(i, QString("#%1%1%1").arg(10 * r + c, 2, 16, QChar('0')), Qt::BackgroundRole);
            }
        m.setData(m.index(1, 1), "MMMMMMMMMMMMMMMMMMMMMMMMMM");
        m.mergeCells({m.index(1, 1), m.index(3, 2)});
        QImage image;
        int h = 40;
        m.drawTable(image, 200, h, 0, -1);
        QVERIFY(!image.isNull());
        image.save(testsupport::artefactFolder() + "/texts.png");
        // Finds the merge block, or the single cell, whose rectangle holds the pixel by trying
        // every cell. A merged cell resolves to its whole block, so all of the block's area
        // belongs to its top-left cell.
        auto owner = [&m](int x, int y, tagMerge *block) {
            for (int r = 0; r < m.rowCount(); ++r)
                for (int c = 0; c < m.columnCount(); ++c) {
                    tagMerge one;
                    one.row = r;
                    one.col = c;
                    tagMerge *g = m.mergeAt(r, c);
                    const tagMerge b = g ? *g : one;
                    if (m.cellRect(b).contains(x, y)) {
                        *block = b;
                        return true;
                    }
                }
            return false;
        };
        int textPixels = 0, mergedTextOnGridLines = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                tagMerge b;
                if (!owner(x, y, &b)) {
                    QCOMPARE(p, QColor("red").rgba()); // grid lines only
                    continue;
                }
                const tagCell *cell = m.cell(b.row, b.col);
                if (p == cell->backColor.rgba())
                    continue;
                QCOMPARE(QColor::fromRgba(p), cell->textColor);
                ++textPixels;
                // Rows 30 and 45 and column 98 hold grid lines in unmerged parts of the table;
                // text there shows that the merged block's text was drawn across the lines it
                // covers.
                if (b.rowSpan > 1 && (y == 30 || y == 45 || x == 98))
                    ++mergedTextOnGridLines;
            }
        QVERIFY(textPixels > 500);
        QVERIFY(mergedTextOnGridLines > 0);
    }

    // Tall and wide tables are drawn completely, across the painter's reach.
    void largeTables()
    {
        QStringList merges{"2180,1,3,2"}; // rows 2180-2182 cross pixel row 32767
        const QString tall = writeDoc(m_dir.path(), "tall.json", plainTable(2500, {10, 12, 9}, 14, merges));
        const QString wide = writeDoc(m_dir.path(), "wide.json", plainTable(3, QVector<int>(4400, 8), 14, {"0,4300,2,50"}));
        compareWithPeer({Job{tall, 0, 34, 100, -1, {}}, Job{tall, 17, 34, 100, -1, {}},
                         Job{tall, 0, 34, 100, 327, {}}, Job{tall, 0, 34, 60000, 0, {}},
                         Job{wide, 0, 39601, 20, -1, {}}, Job{wide, 0, 39601, 20, 1, {}}},
                        "large");
        int rc = 0;
        const QImage image = ourDraw(Job{tall, 0, 34, 100, -1, {}}, &rc);
        // 2500 rows of 14 plus 2501 lines give 37501, and the widths 10+12+9 plus 4 lines give 35.
        QCOMPARE(rc, 37501);
        QCOMPARE(image.size(), QSize(35, 65534));
        // Column 0 of the last row, row 2499, has the background "#%02x00%02x" with (2499·37) mod
        // 256 and 2499 mod 256.
        QCOMPARE(image.pixel(5, 37499), QColor(QString("#%1%2%3").arg((2499 * 37) % 256, 2, 16, QChar('0')).arg(0, 2, 16, QChar('0')).arg(2499 % 256, 2, 16, QChar('0'))).rgba());
        QCOMPARE(image.pixel(5, 37500), QColor("red").rgba());
        QCOMPARE(image.pixel(5, 40000), QColor("red").rgba());
        const QImage w = ourDraw(Job{wide, 0, 39601, 20, -1, {}}, &rc);
        // 4400 columns of 8 plus 4401 lines give 39601; 3 rows of 14 plus 4 lines give 46.
        QCOMPARE(w.size(), QSize(39601, 46));
        QVERIFY(w.pixel(39599, 20) != QColor("red").rgba());
    }

    void picturesAbove2To28PixelsAreNotDrawn()
    {
        KAVTableModel m;
        m.newSheet(4368, 15);
        for (int c = 0; c < 15; ++c)
            m.setColWidth(c, 4000);
        // 15·4000+16 = 60016 by 4368·14+4369 = 65521, so the whole picture exceeds 2^28 pixels and
        // is not made, although h still reports the height.
        QCOMPARE(m.tableSize(), QSize(60016, 65521));
        QImage image(4, 4, QImage::Format_ARGB32);
        int h = 50;
        m.drawTable(image, 60016, h, 0, -1);
        QVERIFY(image.isNull());
        QCOMPARE(h, 65521);
        h = 50;
        // A 60016 × 50 page stays far below that limit, so it is drawn.
        m.drawTable(image, 60016, h, 0, 3); // a page is small enough
        QCOMPARE(image.size(), QSize(60016, 50));
    }
};

SORVANE_TEST_MAIN(TestTableDraw)
#include "tst_tabledraw.moc"
