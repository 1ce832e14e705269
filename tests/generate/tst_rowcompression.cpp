#include "generate/GenerateData.h"
#include "generate/RowCompression.h"
#include "support/TestSupport.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>

using namespace RowCompression;

namespace {

QByteArray coded(const QByteArray &row)
{
    QByteArray out("stale");
    GenerateData::compressRle(reinterpret_cast<const uchar *>(row.constData()), row.size(), out);
    return out;
}

// A row of the random run: long and short runs, lone and repeated A5 bytes, noise.
QByteArray randomRow(QRandomGenerator &rng)
{
    const int n = rng.bounded(4) ? rng.bounded(601) : rng.bounded(25); // short rows too
    QByteArray row;
    row.reserve(n);
    const char pool[] = {char(0xA5), 0, 7, char(0xFF), 1};
    while (row.size() < n) {
        const int kind = rng.bounded(4);
        const char c = rng.bounded(3) ? pool[rng.bounded(5)] : char(rng.bounded(256));
        const int len = kind == 0 ? rng.bounded(1, 400) : kind == 1 ? rng.bounded(1, 6) : 1;
        row.append(qMin(len, n - row.size()), c);
    }
    return row;
}

void appendRecord(QByteArray &out, const QByteArray &bytes)
{
    out.append(char(bytes.size() >> 8));
    out.append(char(bytes.size() & 0xFF));
    out.append(bytes);
}

QByteArray rows(const QList<QByteArray> &units)
{
    QByteArray data;
    for (const QByteArray &u : units)
        data.append(u);
    return data;
}

} // namespace

class TestRowCompression : public QObject
{
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void randomRowsMatchPeer();
    void rowPassSharing();
    void rowPassInPieces();
    void rowPassWithFrameBefore();
    void rowPassMatchesPlainStore_data();
    void rowPassMatchesPlainStore();
    void findSameBlock();
    void manyRowsOfOneSum();
};

void TestRowCompression::examples_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("expected");
    const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    QTest::newRow("run of five") << hex("0707070707010203") << hex("07a504010203");
    QTest::newRow("run of four") << hex("0808080801020304") << hex("08a50301020304");
    QTest::newRow("lone A5") << hex("01a50203040506") << hex("01a5000203040506");
    QTest::newRow("A5 pair") << hex("a5a5010203") << hex("a500a500010203");
    QTest::newRow("300 then three")
        << QByteArray(300, 9) + hex("010203") << hex("09a5fe09a52c010203");
    QTest::newRow("three equal stay literal") << hex("05050501020304") << hex("05050501020304");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one A5") << hex("a5") << hex("a5");
    QTest::newRow("three bytes") << hex("a5a507") << hex("a5a507");
    QTest::newRow("run to the end") << hex("01020707070707") << hex("01020707070707");
    QTest::newRow("whole row one run") << QByteArray(40, 3) << QByteArray(40, 3);
    QTest::newRow("A5 in the tail") << hex("01020304a506") << hex("01020304a506");
    QTest::newRow("run of 255 then other") << QByteArray(255, 2) + hex("01010203")
                                           << hex("02a5fe01010203");
    QTest::newRow("run of 256 then other") << QByteArray(256, 2) + hex("01020304")
                                           << hex("02a5fe0201020304");
}

void TestRowCompression::examples()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, expected);
    QCOMPARE(coded(row).toHex(' '), expected.toHex(' '));
}

// 100 000 random rows: our coding equals the peer's coder, and the peer's decoder gives
// every row back. Four peers share the rows.
void TestRowCompression::randomRowsMatchPeer()
{
    QRandomGenerator rng(20261212);
    const int kPeers = 4;
    const int kRows = 100000;
    QByteArray inputs[kPeers];
    for (int r = 0; r < kRows; ++r) {
        const QByteArray row = randomRow(rng);
        QByteArray &in = inputs[r % kPeers];
        appendRecord(in, row);
        appendRecord(in, coded(row));
    }
    QProcess peers[kPeers];
    for (int k = 0; k < kPeers; ++k) {
        peers[k].start(QStringLiteral(SORVANE_PYTHON),
                       {QStringLiteral(SORVANE_PEERS_DIR "/playdata.py"), QStringLiteral("rlecheck")});
        QVERIFY(peers[k].waitForStarted());
        peers[k].write(inputs[k]);
        peers[k].closeWriteChannel();
    }
    int total = 0;
    for (int k = 0; k < kPeers; ++k) {
        QVERIFY(peers[k].waitForFinished(240000));
        QCOMPARE(peers[k].exitCode(), 0);
        const QJsonObject o = QJsonDocument::fromJson(peers[k].readAllStandardOutput()).object();
        total += o.value("rows").toInt();
        QVERIFY2(o.value("encodeMismatch").toArray().isEmpty(),
                 QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        QVERIFY2(o.value("decodeMismatch").toArray().isEmpty(),
                 QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    }
    QCOMPARE(total, kRows);
}

// One channel, one grey bit, block height 1: every unit is a frame, and the window is six
// units long.
void TestRowCompression::rowPassSharing()
{
    const QByteArray a = QByteArray::fromHex("0102030405");
    const QByteArray b = QByteArray::fromHex("0201030405"); // same sum as a
    const QByteArray z(5, 0);
    const QByteArray x = QByteArray::fromHex("a5a5a5a5a5");
    const QByteArray data = rows({a, z, b, a, x, a, a, b, z});
    const quint32 zeroLink = 99;
    const quint32 end = 1000;

    GenerateData gen;
    gen.setPlaneFormat(0, 0);
    const BlockRows r = gen.rowPass(data, 1, 40, zeroLink, end);
    QCOMPARE(r.links.size(), 9);
    const QByteArray ca = coded(a), cb = coded(b), cx = coded(x);
    // window 0..5: a, b, x stored once each; a shared at 3 and 5; zero rows add nothing
    QCOMPARE(r.links[0], end);
    QCOMPARE(r.links[1], zeroLink);
    QCOMPARE(r.links[2], end + ca.size());
    QCOMPARE(r.links[3], end);
    QCOMPARE(r.links[4], end + ca.size() + cb.size());
    QCOMPARE(r.links[5], end);
    // unit 6 opens the next window: a and b are stored again
    const quint32 second = end + ca.size() + cb.size() + cx.size();
    QCOMPARE(r.links[6], second);
    QCOMPARE(r.links[7], second + ca.size());
    QCOMPARE(r.links[8], zeroLink);
    QCOMPARE(r.compressed, ca + cb + cx + ca + cb);
    QCOMPARE(r.reused, 2);
    QCOMPARE(gen.reuseCount(), 2);

    // frames 5 and 6 of a block with C = 3, G = 2, height 2 (12 units per frame)
    gen.setPlaneFormat(2, 1);
    QByteArray frames(12 * 8 * 5, 0);
    const int unit5 = 5 * 12, unit6 = 6 * 12;
    frames.replace(unit5 * 5, 5, a);
    frames.replace(unit6 * 5, 5, a);
    const BlockRows r2 = gen.rowPass(frames, 2, 40, zeroLink, 0);
    QCOMPARE(r2.links[unit5], 0u);
    QCOMPARE(r2.links[unit6], quint32(ca.size()));
    QCOMPARE(r2.compressed, ca + ca);
    QCOMPARE(gen.reuseCount(), 2); // kept across blocks

    // a block's start empties the map: nothing is shared with the previous block
    const BlockRows r3 = gen.rowPass(rows({a, a}), 1, 40, zeroLink, 500);
    QCOMPARE(r3.links[0], 500u);
    QCOMPARE(r3.links[1], 500u);
    QCOMPARE(gen.reuseCount(), 3);
}

// Fed a frame (or a few units) at a time, into an array that already holds bytes, the pass
// gives the links and coded rows of the whole pass: windows run on across pieces.
void TestRowCompression::rowPassInPieces()
{
    QRandomGenerator rng(38);
    const int c = 3, g = 2, h = 2, w = 20; // 12 units of 3 bytes per frame
    const int rb = (w + 7) / 8, frameUnits = c * g * h;
    QList<QByteArray> pool; // few distinct rows, so rows are shared within windows
    for (int i = 0; i < 5; ++i)
        pool.append(QByteArray::fromHex(QByteArray::number(0x10203 * (i + 1), 16).rightJustified(6, '0')));
    pool.append(QByteArray(rb, 0));
    QByteArray data;
    for (int k = 0; k < 14 * frameUnits; ++k)
        data.append(rng.bounded(3) ? pool.at(rng.bounded(pool.size())) : QByteArray::number(k % 1000).rightJustified(rb, 'x'));
    ReuseMap map;
    const BlockRows whole = rowPass(data, c, g, h, w, 7, 1000, map);
    QVERIFY(whole.reused > 0);

    for (const int piece : {frameUnits, 5, 1}) {
        QByteArray coded("earlier");
        QVector<quint32> links(data.size() / rb);
        RowPass pass(c, g, h, w, links.size(), 7, 1000, map, coded);
        for (int k = 0; k < links.size(); k += piece) {
            const int n = qMin(piece, int(links.size()) - k);
            pass.feed(reinterpret_cast<const uchar *>(data.constData()) + k * rb, n * rb,
                      links.data() + k);
        }
        pass.finish();
        QCOMPARE(links, whole.links);
        QCOMPARE(coded, QByteArray("earlier") + whole.compressed);
        QCOMPARE(pass.reused(), whole.reused);
    }
}

// Frames that mostly repeat the one before them, fed with it: rows taken from the frame
// before give the links and coded rows of the plain pass, windows included (a window's
// first frame may not take a link stored in the window before it).
void TestRowCompression::rowPassWithFrameBefore()
{
    QRandomGenerator rng(3801);
    const int c = 3, g = 2, h = 3, w = 12; // 18 units of 2 bytes per frame, windows of 6 frames
    const int rb = (w + 7) / 8, frameUnits = c * g * h;
    QByteArray frame;
    for (int k = 0; k < frameUnits; ++k)
        frame.append(k % 4 == 0 ? QByteArray(rb, 0) : QByteArray::number(rng.bounded(40)).rightJustified(rb, 'r'));
    QByteArray data;
    for (int f = 0; f < 20; ++f) {
        for (int changed = 0; changed < 3; ++changed) // a few units change each frame
            frame.replace(rng.bounded(frameUnits) * rb, rb,
                          rng.bounded(4) ? QByteArray::number(rng.bounded(40)).rightJustified(rb, 'r')
                                         : QByteArray(rb, 0));
        data.append(frame);
    }
    ReuseMap map;
    const BlockRows whole = rowPass(data, c, g, h, w, 7, 1000, map);

    // pieces of a frame and of pieces that do not fit the windows
    for (const int piece : {frameUnits, 5, 7}) {
        QByteArray coded;
        QVector<quint32> links(data.size() / rb);
        RowPass pass(c, g, h, w, links.size(), 7, 1000, map, coded);
        const uchar *bytes = reinterpret_cast<const uchar *>(data.constData());
        for (int k = 0; k < links.size(); k += piece) {
            const int n = qMin(piece, int(links.size()) - k);
            const bool follows = k > 0 && n == piece;
            pass.feed(bytes + k * rb, n * rb, links.data() + k,
                      follows ? bytes + (k - piece) * rb : nullptr,
                      follows ? links.data() + k - piece : nullptr);
        }
        pass.finish();
        QCOMPARE(links, whole.links);
        QCOMPARE(coded, whole.compressed);
        QCOMPARE(pass.reused(), whole.reused);
    }
}

void TestRowCompression::rowPassMatchesPlainStore_data()
{
    QTest::addColumn<int>("width");
    for (const int w : {8, 20, 57, 64, 65, 128, 200})
        QTest::addRow("%d pixels", w) << w;
}

// The pass against the plainest store there is, a hash of whole rows emptied at each window:
// rows of one sum, rows that differ in one byte only (the first, the last), zero rows, runs of
// a row, and rows seen in an earlier window.
void TestRowCompression::rowPassMatchesPlainStore()
{
    QFETCH(int, width);
    const int rb = (width + 7) / 8, c = 3, g = 2, h = 4;
    const int window = 6 * c * g * h;
    QRandomGenerator rng{quint32(width)};
    QList<QByteArray> pool;
    for (int i = 0; i < 40; ++i) {
        QByteArray r(rb, 0);
        for (char &b : r)
            b = char(rng.bounded(256));
        pool.append(r);
        QByteArray first = r, last = r, swapped = r;
        first[0] = char(first.at(0) ^ 0x40);
        last[rb - 1] = char(last.at(rb - 1) ^ 0x01);
        std::reverse(swapped.begin(), swapped.end()); // the same sum
        pool << first << last << swapped;
    }
    QByteArray data;
    while (data.size() < 5 * window * rb) {
        const int kind = rng.bounded(10);
        const QByteArray r = kind == 0 ? QByteArray(rb, 0) : pool.at(rng.bounded(pool.size()));
        data.append(kind == 1 ? r.repeated(rng.bounded(2, 60)) : r);
    }
    data.truncate(data.size() / rb * rb);

    const quint32 zeroLink = 3, end = 5000;
    QVector<quint32> links;
    QByteArray coded;
    int reused = 0;
    QHash<QByteArray, quint32> stored;
    for (int u = 0; u < data.size() / rb; ++u) {
        if (u % window == 0)
            stored.clear();
        const QByteArray row = data.mid(u * rb, rb);
        if (row.count('\0') == rb) {
            links.append(zeroLink);
        } else if (stored.contains(row)) {
            links.append(stored.value(row));
            ++reused;
        } else {
            links.append(end + quint32(coded.size()));
            stored.insert(row, links.last());
            coded.append(::coded(row));
        }
    }

    ReuseMap map;
    for (const int piece : {int(links.size()), c * g * h, 7}) {
        QByteArray out;
        QVector<quint32> got(links.size());
        // the last pass is told of one unit: its map grows as rows come
        RowPass pass(c, g, h, width, piece == 7 ? 1 : got.size(), zeroLink, end, map, out);
        for (int k = 0; k < got.size(); k += piece)
            pass.feed(reinterpret_cast<const uchar *>(data.constData()) + k * rb,
                      qMin(piece, int(got.size()) - k) * rb, got.data() + k);
        pass.finish();
        QCOMPARE(got, links);
        QCOMPARE(out, coded);
        QCOMPARE(pass.reused(), reused);
    }
}

void TestRowCompression::findSameBlock()
{
    ReuseMap map;
    const QByteArray a = QByteArray::fromHex("0102");
    const QByteArray b = QByteArray::fromHex("0201");
    const QByteArray c = QByteArray::fromHex("000102");
    const auto p = [](const QByteArray &r) { return reinterpret_cast<const uchar *>(r.constData()); };
    quint32 link = 7;
    QVERIFY(!GenerateData::findSameBlock(map, p(a), 2, 3, &link));
    map.insert(p(a), 2, 3, 40);
    QVERIFY(!GenerateData::findSameBlock(map, p(b), 2, 3, &link));
    QVERIFY(!GenerateData::findSameBlock(map, p(c), 3, 3, &link));
    QCOMPARE(link, 7u); // left unchanged on a miss
    QVERIFY(GenerateData::findSameBlock(map, p(a), 2, 3, &link));
    QCOMPARE(link, 40u);
    map.insert(p(a), 2, 3, 41); // a second copy: the first stored still answers
    QVERIFY(GenerateData::findSameBlock(map, p(a), 2, 3, &link));
    QCOMPARE(link, 40u);
    map.clear();
    QVERIFY(!GenerateData::findSameBlock(map, p(a), 2, 3, &link));
}

// Thousands of different rows with one sum are all kept apart and each found again.
void TestRowCompression::manyRowsOfOneSum()
{
    ReuseMap map;
    QVector<QByteArray> stored;
    for (int i = 0; i < 3000; ++i) {
        QByteArray r(64, 0);
        r[i % 64] = char(1 + i / 64);
        r[(i + 1) % 64] = char(r.at((i + 1) % 64) + 100 - 1 - i / 64);
        stored.append(r);
    }
    for (int i = 0; i < stored.size(); ++i) {
        const QByteArray &r = stored[i];
        const uchar *p = reinterpret_cast<const uchar *>(r.constData());
        QCOMPARE(rowKey(p, r.size()), 100u);
        quint32 link = 0;
        QVERIFY(!map.find(p, r.size(), 100, &link));
        map.insert(p, r.size(), 100, quint32(i));
    }
    for (int i = 0; i < stored.size(); ++i) {
        quint32 link = 0;
        QVERIFY(map.find(reinterpret_cast<const uchar *>(stored[i].constData()), 64, 100, &link));
        QCOMPARE(link, quint32(i));
    }
}

SORVANE_TEST_MAIN(TestRowCompression)
#include "tst_rowcompression.moc"
