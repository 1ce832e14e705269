/*
 * Exercises play-data generation end to end. Screens are built with fixture helpers and turned
 * into bytes by GenerateData, either directly through generate or queued through gen. The bytes
 * are then read by an external peer script, whose JSON reading is compared with expected values or
 * with frames drawn locally. Each test starts with the clock pinned by init and has it reset by
 * cleanup, so time-dependent bytes repeat from run to run. The static helpers scheduleBytes,
 * renderSingleFrame, prepareScreen, pinWeights and rotateImage are also checked directly. The
 * later tests cover the generator's life cycle: buffer reuse, screen copying, queued jobs,
 * destruction during a run and heap growth.
 */
#include "generate/FrameArrangement.h"
#include "generate/GenerateData.h"
#include "generate/GenerateRun.h"
#include "model/KAVClock.h"
#include "model/KAVPublicTools.h"
#include "model/KAVScreenJson.h"
#include "render/LEDImageDrawer.h"
#include "support/HostileInputs.h"
#include "support/RenderFixtures.h"
#include "support/PeerFrames.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <malloc.h>

using namespace renderfixtures;

namespace {

using testsupport::compareFrames;

// Field separator used both in the expected phone message and between the parts of the area text
// given to renderSingleFrame; it is used as it stands.
const QString kSep = QStringLiteral("-K)H(V-");
// Lace template whose %1 fills the third '-' section, which screensReadBack reads back with
// section(2) to get the lace style.
const QString kLace = QStringLiteral("lace-lace/01001004.bmp-%1-2");

// Pins the clock to one instant with 890 ms; emptyScreenMatchesPeer gives the peer the same
// instant and expects the same milliseconds back.
void fixClock()
{
    KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890)));
}

// A fresh generator per call, so nothing from earlier runs can leak into the bytes; comparisons
// elsewhere treat this as the reference output for a screen.
QByteArray generateOnce(KAVScreen *s, const QByteArray &additional = QByteArray())
{
    GenerateData g;
    // Names the stored setting whose value goes into the phone block; the tests store it through
    // KAVPublicTools under the same key, e.g. "555" in phoneBlock.
    g.setPhoneKey(QStringLiteral("UserPhoneNum"));
    // With both flags false no progress or genComplete signal is emitted, as flagsAndProgress
    // checks.
    g.generate(s, additional, false, false);
    // The generator is destroyed on return, so the caller keeps only this QByteArray.
    return g.data;
}

// The peer's reading of the image, or a failed check with its message.
QJsonObject readByPeer(const QByteArray &image, const QStringList &extra = {},
                       QString *failure = nullptr)
{
    // ok stays false unless the peer accepted the image; callers treat an empty returned object as
    // a refusal.
    bool ok = false;
    const QJsonObject read = testsupport::readPlayData(image, extra, &ok);
    // The message is written only when the caller asked for it by passing a pointer.
    if (!ok && failure)
        *failure = QStringLiteral("peer refused the image");
    return read;
}

KAVInfo *captionWith(const QString &text, int effect, int repeat = 0)
{
    // The colour #ffa050 is the pen colour scriptsReadBack uses for its reference drawing, so the
    // two must stay equal.
    KAVInfo *i = caption(text, QStringLiteral("#ffa050"), 12);
    i->setShowStyle(effect);
    // Repeat count 0 leaves the item as a single instance.
    i->setRepeatCount(repeat);
    return i;
}

// A still picture item showing a small PNG file; repeatable.
KAVInfo *pictureWith(int repeat)
{
    // Static, so the directory and its PNG live for the whole test process and every picture item
    // points at the same file; it is removed at process exit.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    // The image is written only on the first call; later calls reuse the file.
    if (!QFile::exists(path)) {
        QImage img(12, 10, QImage::Format_ARGB32);
        img.fill(QColor(200, 100, 50));
        img.save(path);
    }
    KAVInfo *i = picture(path);
    // A repeat count of n gives n + 1 instances linked to one record: with 2, screensReadBack sees
    // three equal links after the caption's link, four in all.
    i->setRepeatCount(repeat);
    return i;
}

// Two small screens of different images, for runs that must not mix them up.
void twoScreens(std::unique_ptr<KAVScreen> &one, std::unique_ptr<KAVScreen> &two)
{
    // The first screen is 64x32 with colour type 2 and grey 7 and holds effect 1; the second is
    // 96x32 with colour type 0 and grey 0 and holds effect 5, so their images differ, as
    // backToBackJobsDeliverTheirOwnImages asserts.
    one.reset(screen(64, 32, 2, 7));
    add(area(program(one.get()), 0, QRect(0, 0, 32, 16)), captionWith(QStringLiteral("1"), 1));
    two.reset(screen(96, 32, 0, 0));
    add(area(program(two.get()), 0, QRect(0, 0, 48, 16)), captionWith(QStringLiteral("2"), 5));
}

// Decoded frames (rows of [r, g, b]) as pictures.
QVector<QImage> framesOf(const QJsonArray &decoded)
{
    // Each frame becomes one opaque image: qRgb sets alpha to 255, so comparisons never depend on
    // transparency.
    QVector<QImage> out;
    for (const QJsonValue &f : decoded) {
        const QJsonArray rows = f.toArray();
        // Width comes from the first row; an empty frame gives a 0x0 image.
        QImage img(rows.isEmpty() ? 0 : rows.at(0).toArray().size(), rows.size(),
                   QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            const QJsonArray row = rows.at(y).toArray();
            for (int x = 0; x < img.width(); ++x) {
                const QJsonArray px = row.at(x).toArray();
                img.setPixel(x, y, qRgb(px.at(0).toInt(), px.at(1).toInt(), px.at(2).toInt()));
            }
        }
        out.append(img);
    }
    return out;
}

} // namespace

class TestPlayData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The test run stops at once if the translation resource is missing; the translator is
        // installed for the whole application before any test runs.
        QVERIFY(m_translator.load(QStringLiteral(":/en_US.qm")));
        QCoreApplication::installTranslator(&m_translator);
    }

    // An area reaching past its screen (a hand-made or damaged document) plays what the
    // screen shows of it: the play data of the area cut to the screen, at once; one wholly
    // beyond the screen plays nothing. Drawn whole, an area of 20 000 x 20 000 takes 50 s and
    // 5 GB.
    void areasPastTheScreenPlayWhatItShows_data()
    {
        // type is a KAVInfo kind, geometry is the area as stored, and shown is that area clipped
        // to the 160x64 screen, or empty when nothing of it is on screen.
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QRect>("shown");
        QTest::newRow("caption of 20 000 x 20 000") << int(KAVInfo::Caption) << QRect(0, 0, 20000, 20000)
                                                    << QRect(0, 0, 160, 64);
        QTest::newRow("animation of 65 535 x 65 535") << int(KAVInfo::Animation) << QRect(0, 0, 65535, 65535)
                                                      << QRect(0, 0, 160, 64);
        // Clipping (100, 32, 20000, 20000) to the 160x64 screen leaves (100, 32, 60, 32).
        QTest::newRow("rich text reaching past the corner") << int(KAVInfo::RichText)
                                                            << QRect(100, 32, 20000, 20000) << QRect(100, 32, 60, 32);
        QTest::newRow("caption wholly beyond the screen") << int(KAVInfo::Caption) << QRect(400, 0, 64, 32) << QRect();
    }
    void areasPastTheScreenPlayWhatItShows()
    {
        QFETCH(int, type);
        QFETCH(QRect, geometry);
        QFETCH(QRect, shown);
        // past keeps the oversized area; cut holds the already clipped area, whose play data must
        // be byte-equal to that of past.
        std::unique_ptr<KAVScreen> past(hostileinputs::screenWithArea(QSize(160, 64), type, geometry));
        std::unique_ptr<KAVScreen> cut(shown.isEmpty() ? screen(160, 64)
                                                       : hostileinputs::screenWithArea(QSize(160, 64), type, shown));
        // With nothing shown, the comparison screen still gets one empty program, so both screens
        // have the same program count.
        if (shown.isEmpty())
            program(cut.get());
        QElapsedTimer clock;
        clock.start();
        const QByteArray played = generateOnce(past.get());
        // The 5 s bound fails the row if the generator draws the whole area instead of the visible
        // part.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(played, generateOnce(cut.get()));
        QCOMPARE(past->programs.first()->rect(0)->geometry, geometry); // the document keeps it
    }
    // Runs before every test function, so each test starts from the pinned instant unless it
    // installs its own clock.
    void init() { fixClock(); }
    // Needed after tests that install a clock lambda capturing locals, so no later code calls into
    // a dead frame.
    void cleanup() { KAVClock::reset(); }

    void emptyScreenMatchesPeer();
    void screensReadBack_data();
    void screensReadBack();
    void rotationExchangesSizes();
    void turnedPagesPlayAsUpright();
    void scriptsReadBack_data();
    void scriptsReadBack();
    void scheduleBytes_data();
    void scheduleBytes();
    void phoneBlock();
    void cutFieldsAreReported();
    void malformedAreaText();
    void peerRefusesDamage();

    void flagsAndProgress();
    void smspDoubling();
    void pinWeights();
    void secondRunHoldsNothingOfFirst();
    void heldImageIsNotWrittenOver();
    void runReadsItsOwnCopy();
    void backToBackJobsDeliverTheirOwnImages();
    void destructorWaitsForTheRun();
    void queuedAndDirectRunsTakeTurns();
    void noScreensLeftAfterRuns();
    void sampleThroughTool();

private:
    QTranslator m_translator;
};

// The only program is unselected, so the image holds no programs; the bytes must equal, byte for
// byte, what the peer script builds from the same document, phone and time.
void TestPlayData::emptyScreenMatchesPeer()
{
    // Stored under the key that generateOnce sets, so the generator and the peer use the same
    // phone value.
    KAVPublicTools().setStringValue(QStringLiteral("UserPhoneNum"), QStringLiteral("13800001111"));
    std::unique_ptr<KAVScreen> s(screen(96, 32, 2, 7));
    KAVProgram *p = program(s.get());
    add(area(p, 0, QRect(0, 0, 32, 16)), captionWith(QStringLiteral("hidden"), 1));
    p->Selected = false;
    const QByteArray ours = generateOnce(s.get());

    QJsonObject request;
    request.insert(QStringLiteral("document"), KAVScreenJson::screenToJson(s.get()));
    request.insert(QStringLiteral("phone"), QStringLiteral("13800001111"));
    // Time and milliseconds given to the peer match fixClock, which the generator reads.
    request.insert(QStringLiteral("time"), QStringLiteral("2025-03-04 05:06:07"));
    request.insert(QStringLiteral("ms"), 890);
    bool ok = false;
    const QByteArray expected = testsupport::runPeer(
        QStringLiteral("playdata.py"), {QStringLiteral("empty")},
        QJsonDocument(request).toJson(QJsonDocument::Compact), &ok);
    QVERIFY(ok);
    // Comparing hex strings makes a failing comparison print readable bytes.
    QCOMPARE(testsupport::toHex(ours), testsupport::toHex(expected));

    const QJsonObject read = readByPeer(ours);
    QCOMPARE(read.value(QStringLiteral("programs")).toArray().size(), 0);
    // An empty image still carries a totals pair, both zero.
    QCOMPARE(read.value(QStringLiteral("totals")).toArray(), (QJsonArray{0, 0}));
    QCOMPARE(read.value(QStringLiteral("time")).toString(), QStringLiteral("03-04 05:06:07.890"));
    // the sent form drops the first 3 bytes and reads the same
    QCOMPARE(readByPeer(ours.mid(3), {QStringLiteral("--sent")}).value(QStringLiteral("N")),
             read.value(QStringLiteral("N")));
}

// Screens through the generator and the peer: every link, table, row, total and sum is
// checked by the peer; every decoded item frame equals the drawer's arranged frame.
void TestPlayData::screensReadBack_data()
{
    // Each row fixes program count, rotation, colour type and grey level, caption effect, play
    // mode, lace, program and area backgrounds, texture and the double-sided (smsp) flag.
    QTest::addColumn<int>("programs");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("playMode");
    QTest::addColumn<QString>("lace");
    QTest::addColumn<QString>("programBackground");
    QTest::addColumn<QString>("areaBackground");
    QTest::addColumn<QString>("texture");
    QTest::addColumn<bool>("smsp");

    // "0-0-0" means no lace or background and "0" means no texture; the test body uses the same
    // literals to decide what to check.
    const QString none = QStringLiteral("0-0-0");
    const QString z = QStringLiteral("0");
    QTest::newRow("1 program") << 1 << 0 << 2 << 7 << 1 << 0 << none << none << none << z << false;
    QTest::newRow("3 programs") << 3 << 0 << 2 << 7 << 1 << 0 << none << none << none << z << false;
    QTest::newRow("11 programs") << 11 << 0 << 0 << 0 << 1 << 0 << none << none << none << z << false;
    // Rotations 1 to 3, each with grey 3, so the turned rows also cover a grey level other than 7.
    for (int r = 1; r < 4; ++r)
        QTest::newRow(qPrintable(QStringLiteral("rotation %1").arg(r)))
            << 1 << r << 2 << 3 << 1 << 0 << none << none << none << z << false;
    QTest::newRow("single colour") << 1 << 0 << 0 << 0 << 1 << 0 << none << none << none << z << false;
    QTest::newRow("dual colour g4") << 1 << 0 << 1 << 3 << 1 << 0 << none << none << none << z << false;
    // Each effect on a single program; effect 5 is later expected to be stored inline.
    for (int e : {5, 14, 17, 18, 19, 20})
        QTest::newRow(qPrintable(QStringLiteral("effect %1").arg(e)))
            << 1 << 0 << 2 << 7 << e << 0 << none << none << none << z << false;
    QTest::newRow("effect 19 turned") << 1 << 1 << 2 << 7 << 19 << 0 << none << none << none << z << false;
    QTest::newRow("play mode 1") << 1 << 0 << 2 << 7 << 1 << 1 << none << none << none << z << false;
    QTest::newRow("play mode 2") << 1 << 0 << 2 << 7 << 1 << 2 << none << none << none << z << false;
    // Lace styles 1, 2, 3 and 0; the test maps each to the lace kind the peer reports.
    for (int l : {1, 2, 3, 0})
        QTest::newRow(qPrintable(QStringLiteral("lace %1").arg(l)))
            << 1 << 0 << 2 << 7 << 1 << 0 << kLace.arg(l) << none << none << z << false;
    QTest::newRow("colour backgrounds")
        << 1 << 0 << 2 << 7 << 1 << 0 << none << QStringLiteral("color-0-0")
        << QStringLiteral("color-1-0") << z << false;
    QTest::newRow("animated backgrounds turned")
        << 1 << 1 << 2 << 7 << 1 << 0 << none << QStringLiteral("gif-0-0")
        << QStringLiteral("gif-1-0") << z << false;
    QTest::newRow("texture only") << 1 << 0 << 2 << 7 << 1 << 0 << none << none << none
                                  << QStringLiteral("1") << false;
    QTest::newRow("picture and texture") << 1 << 0 << 2 << 7 << 1 << 0 << kLace.arg(1)
                                         << QStringLiteral("color-0-0")
                                         << QStringLiteral("color-1-0") << QStringLiteral("2")
                                         << false;
    QTest::newRow("smsp full colour") << 1 << 0 << 2 << 7 << 1 << 0 << none << none << none << z
                                      << true;
}

void TestPlayData::screensReadBack()
{
    QFETCH(int, programs);
    QFETCH(int, rotation);
    QFETCH(int, colourType);
    QFETCH(int, grey);
    QFETCH(int, effect);
    QFETCH(int, playMode);
    QFETCH(QString, lace);
    QFETCH(QString, programBackground);
    QFETCH(QString, areaBackground);
    QFETCH(QString, texture);
    QFETCH(bool, smsp);

    std::unique_ptr<KAVScreen> s(screen(96, 48, colourType, grey));
    s->setRotate(rotation);
    s->setSmsp(smsp);
    // The area, the item and the block name "p-<program>-r-<area>-i-<item>" under which the peer
    // lists that item's decoded frames.
    struct Expect { KAVRect *area; KAVInfo *item; QString block; };
    QVector<Expect> expects;
    for (int i = 0; i < programs; ++i) {
        KAVProgram *p = program(s.get(), programBackground, lace);
        p->playMode = playMode;
        // Play mode 1 takes a date, time and weekday text; otherwise "300" is used, which play
        // mode 2 reads back as 012c, i.e. 0x012c = 300.
        p->playModePara = playMode == 1
            ? QStringLiteral("2025-01-02|2025-12-31|08:00:00|18:30:15|1010101")
            : QStringLiteral("300");
        KAVRect *a = area(p, 0, QRect(8, 4, 40, 20), areaBackground, texture, lace);
        KAVInfo *first = add(a, captionWith(QStringLiteral("Ab%1 long caption text to page").arg(i),
                                            effect));
        add(a, pictureWith(2)); // three instances, one record
        // Only program 0 gets a second area and only its two items are compared with drawn frames,
        // which keeps the eleven-program row cheap.
        if (i == 0) {
            KAVRect *b = area(p, 0, QRect(50, 24, 30, 16));
            add(b, captionWith(QStringLiteral("Zz"), 14));
            expects.append({a, first, QStringLiteral("p-0-r-0-i-0")});
            expects.append({b, b->infos.first(), QStringLiteral("p-0-r-1-i-0")});
        }
    }
    // an unselected program is skipped
    program(s.get())->Selected = false;

    const QByteArray image = generateOnce(s.get());
    QString failure;
    // With --planes the reading includes the decoded frames used below; failure carries the peer's
    // refusal into the failed check.
    const QJsonObject read = readByPeer(image, {QStringLiteral("--planes")}, &failure);
    QVERIFY2(!read.isEmpty(), qPrintable(failure));
    const QJsonArray progs = read.value(QStringLiteral("programs")).toArray();
    // The unselected program added above must not be counted.
    QCOMPARE(progs.size(), programs);
    const QJsonObject p0 = progs.at(0).toObject();
    const QJsonObject area0 = p0.value(QStringLiteral("areas")).toArray().at(0).toObject();
    // repeat count 2: three equal links to one record
    const QJsonArray links = area0.value(QStringLiteral("instanceLinks")).toArray();
    // One link for the caption plus three for the repeated picture; the last three point at the
    // same record.
    QCOMPARE(links.size(), 4);
    QCOMPARE(links.at(1), links.at(2));
    QCOMPARE(links.at(2), links.at(3));
    QCOMPARE(area0.value(QStringLiteral("items")).toArray().size(), 2);
    // The spaces in the expected hex are removed before comparing.
    if (playMode == 1)
        QCOMPARE(p0.value(QStringLiteral("schedule")).toString(),
                 QStringLiteral("aa141901021419 0c1f080000121e0f").remove(QLatin1Char(' ')));
    if (playMode == 2)
        QCOMPARE(p0.value(QStringLiteral("schedule")).toString(), QStringLiteral("012c"));
    if (lace != QLatin1String("0-0-0")) {
        const int kind = area0.value(QStringLiteral("lace")).toInt();
        const int style = lace.section(QLatin1Char('-'), 2, 2).toInt();
        // Lace style to reported kind: 1 gives 5, 2 gives 3, 3 gives 7 and any other style (here
        // 0) gives 1; the "lace 2" row thus expects kind 3.
        QCOMPARE(kind, style == 1 ? 5 : style == 2 ? 3 : style == 3 ? 7 : 1);
    }
    // A texture on an area with a background is reported as a separate entry; a texture without a
    // background changes the area's background kind to 0x0B.
    if (texture != QLatin1String("0") && areaBackground != QLatin1String("0-0-0"))
        QVERIFY(area0.contains(QStringLiteral("texture")));
    if (texture != QLatin1String("0") && areaBackground == QLatin1String("0-0-0"))
        QCOMPARE(area0.value(QStringLiteral("bkKind")).toInt(), 0x0B);

    // Blocks in name order ("p-10" between "p-1" and "p-2") and decoded frames.
    QStringList names;
    for (const QJsonValue &b : read.value(QStringLiteral("blocks")).toArray())
        names << b.toObject().value(QStringLiteral("name")).toString();
    // Sorting a copy and comparing it proves the image already lists the blocks in sorted string
    // order.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    const QJsonObject frames = read.value(QStringLiteral("frames")).toObject();
    std::unique_ptr<KAVScreen> doubled;
    if (smsp) {
        // the run draws the doubled copy's areas: A (lower half, mode 1) and B (upper, mode 3)
        doubled.reset(GenerateData::prepareScreen(s.get()));
        KAVProgram *dp = doubled->programs.at(0);
        // The expectations are rebuilt from the doubled copy, because the frames the run stores
        // come from that copy's areas, not from s.
        expects = {{dp->rect(0), dp->rect(0)->infos.first(), QStringLiteral("p-0-r-0-i-0")},
                   {dp->rect(1), dp->rect(1)->infos.first(), QStringLiteral("p-0-r-1-i-0")}};
        // The original program 0 has two areas; the doubled copy has four.
        QCOMPARE(p0.value(QStringLiteral("areas")).toArray().size(), 4);
    }
    // For the double-sided row H is 48 * 2 = 96; an area whose top is above row 48 is drawn with
    // mode 3, any other with mode 1.
    const int H = s->height() * (smsp ? 2 : 1);
    int compared = 0;
    for (const Expect &e : expects) {
        // Without doubling, the drawing mode is the screen's rotation.
        const int mode = smsp ? (e.area->geometry.y() < H / 2 ? 3 : 1) : rotation;
        if (!frames.contains(e.block))
            continue; // effect kept inline for this turn
        const QImage want = testsupport::drawnAreaFrames(s.get(), e.area, e.item, mode, doubled.get());
        // Colour and grey levels are passed as counts: colour type 2 and grey 7 give 3 and 8, the
        // literals scriptsReadBack uses.
        const QString diff = compareFrames(frames.value(e.block).toArray(), want, colourType + 1,
                                           grey + 1);
        QVERIFY2(diff.isEmpty(), qPrintable(e.block + QLatin1String(": ") + diff));
        ++compared;
    }
    // For effect 1 at least one block must have been compared, so the loop cannot pass by skipping
    // every item.
    if (effect == 1)
        QVERIFY(compared >= 1);
    if (effect == 5) // shown with inline data
        QVERIFY(area0.value(QStringLiteral("items")).toArray().at(0).toObject()
                    .value(QStringLiteral("inline")).toBool());
}

// For odd quarter turns width and height swap: the 96x48 screen reads as 48x96 and the 40x20 area
// as 20x40, backgrounds included.
void TestPlayData::rotationExchangesSizes()
{
    for (int r = 0; r < 4; ++r) {
        std::unique_ptr<KAVScreen> s(screen(96, 48, 2, 7));
        s->setRotate(r);
        KAVProgram *p = program(s.get(), QStringLiteral("color-0-0"));
        KAVRect *a = area(p, 0, QRect(8, 4, 40, 20), QStringLiteral("color-1-0"));
        add(a, captionWith(QStringLiteral("R"), 1));
        const QJsonObject read = readByPeer(generateOnce(s.get()));
        const bool odd = r % 2;
        QCOMPARE(read.value(QStringLiteral("width")).toInt(), odd ? 48 : 96);
        QCOMPARE(read.value(QStringLiteral("height")).toInt(), odd ? 96 : 48);
        const QJsonObject prog = read.value(QStringLiteral("programs")).toArray().at(0).toObject();
        const QJsonObject bk = prog.value(QStringLiteral("background")).toObject();
        QCOMPARE(bk.value(QStringLiteral("width")).toInt(), odd ? 48 : 96);
        const QJsonObject ar = prog.value(QStringLiteral("areas")).toArray().at(0).toObject();
        QCOMPARE(ar.value(QStringLiteral("width")).toInt(), odd ? 20 : 40);
        QCOMPARE(ar.value(QStringLiteral("height")).toInt(), odd ? 40 : 20);
        QCOMPARE(ar.value(QStringLiteral("background")).toObject().value(QStringLiteral("width")).toInt(),
                 odd ? 20 : 40);
        // rotated left and top: (y, W-x-w), (W-x-w, H-y-h), (H-y-h, x)
        const int lefts[4] = {8, 4, 48, 24};
        const int tops[4] = {4, 48, 24, 8};
        // The reported right equals the turned screen width minus the left, e.g. 96 - 8 = 88 at
        // turn 0 and 48 - 4 = 44 at turn 1.
        QCOMPARE(ar.value(QStringLiteral("right")).toInt(), (odd ? 48 : 96) - lefts[r]);
        QCOMPARE(ar.value(QStringLiteral("top")).toInt(), tops[r]);
    }
}

// Every effect on a screen turned 0 to 3 quarters: each stored page turned back upright,
// taken in the order the stored effect plays them (Down_Per and Right_Per from the last),
// gives the pages of the same item on an unturned screen, whether the pages are kept in a
// block or inline.
void TestPlayData::turnedPagesPlayAsUpright()
{
    // One program per effect, 25 in all, each with one small caption area, so every item has block
    // name p-<effect>-r-0-i-0.
    const int effects = 25;
    QVector<QVector<QImage>> upright(effects);
    // Turn 0 runs first and records the reference pages; turns 1 to 3 are compared with them.
    for (int r = 0; r < 4; ++r) {
        std::unique_ptr<KAVScreen> s(screen(64, 32, 2, 0));
        s->setRotate(r);
        for (int e = 0; e < effects; ++e)
            add(area(program(s.get()), 0, QRect(4, 2, 20, 14)),
                captionWith(QStringLiteral("AB CD EF"), e));
        const QJsonObject read = readByPeer(generateOnce(s.get()), {QStringLiteral("--planes")});
        QVERIFY(!read.isEmpty());
        const QJsonArray progs = read.value(QStringLiteral("programs")).toArray();
        QCOMPARE(progs.size(), effects);
        const QJsonObject blocks = read.value(QStringLiteral("frames")).toObject();
        const QJsonObject inlined = read.value(QStringLiteral("inlineFrames")).toObject();
        for (int e = 0; e < effects; ++e) {
            const QString name = QStringLiteral("p-%1-r-0-i-0").arg(e);
            const QJsonObject rec = progs.at(e).toObject().value(QStringLiteral("areas")).toArray()
                                        .at(0).toObject().value(QStringLiteral("items")).toArray()
                                        .at(0).toObject();
            // The effect the image stores can differ from the requested one, so ordering decisions
            // below use the stored value.
            const int stored = rec.value(QStringLiteral("effect")).toInt();
            // Each item's pages must be either in a block or inline, never in both and never in
            // neither.
            QVERIFY2(blocks.contains(name) != inlined.contains(name), qPrintable(name));
            QVector<QImage> pages = framesOf(blocks.contains(name) ? blocks.value(name).toArray()
                                                                   : inlined.value(name).toArray());
            for (QImage &page : pages)
                page = GenerateData::rotateImage(page, (4 - r) % 4);
            // Stored effects 14 and 16 keep their pages last-to-first, so reversing restores the
            // order the upright screen plays.
            if (stored == 14 || stored == 16)
                std::reverse(pages.begin(), pages.end());
            const QString what = QStringLiteral("effect %1 (stored %2) at turn %3")
                                     .arg(e).arg(stored).arg(r);
            if (r == 0) {
                // pages that differ, or one strip of them
                if (e >= 17 && e <= 20)
                    QCOMPARE(pages.size(), 1);
                else
                    QVERIFY2(pages.size() >= 3 && pages.first() != pages.last(), qPrintable(what));
                // Stored as the reference for this effect; the same index is compared at every
                // later turn.
                upright[e] = pages;
                continue;
            }
            // A turned screen must give as many pages as the upright one, and each page must match
            // exactly after turning back.
            QCOMPARE(pages.size(), upright.at(e).size());
            for (int k = 0; k < pages.size(); ++k)
                QVERIFY2(pages.at(k) == upright.at(e).at(k),
                         qPrintable(what + QStringLiteral(": page %1 differs").arg(k)));
        }
    }
}

// Captions in the scripts of the program's languages reach the controller as the text
// layout draws the whole text: a page and a strip scrolling left, read back by the peer.
void TestPlayData::scriptsReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("joined");
    // joined: drawn together as the text layout shapes them; the other scripts scroll each
    // character at its own advance, as they always have.
    const struct
    {
        const char *name;
        QString text;
        bool joined;
    } scripts[] = {{"Arabic", QString::fromUtf8("مرحبا بالعالم"), true},
                   {"Uyghur", QString::fromUtf8("ئۇيغۇرچە يېزىق"), true},
                   {"Tibetan", QString::fromUtf8("བོད་ཀྱི་སྐད་ཡིག"), true},
                   {"Vietnamese", QString::fromUtf8("Tiếng Việt nhập"), false},
                   {"Chinese", QString::fromUtf8("中文字幕"), false},
                   {"Latin", QStringLiteral("Sorvane"), false}};
    // Each script with effect 1 (a centred page) and effect 19 (a strip scrolling left), twelve
    // rows in all.
    for (const auto &script : scripts)
        for (int effect : {1, 19})
            QTest::addRow("%s, effect %d", script.name, effect) << script.text << effect << script.joined;
}

void TestPlayData::scriptsReadBack()
{
    QFETCH(QString, text);
    QFETCH(int, effect);
    QFETCH(bool, joined);
    const int W = 160, H = 64;
    std::unique_ptr<KAVScreen> s(screen(W, H, 2, 7));
    // The area covers the whole 160x64 screen, so one decoded frame can be compared with one
    // reference image.
    KAVInfo *c = add(area(program(s.get()), 0, QRect(0, 0, W, H)), captionWith(text, effect));
    // The reference font below uses pixel size 16 for this font size 9.
    c->setFontSize(9);
    c->setTextHeadCloseToTail(false);
    const QJsonObject read = readByPeer(generateOnce(s.get()), {QStringLiteral("--planes")});
    QVERIFY(!read.isEmpty());
    const QString name = QStringLiteral("p-0-r-0-i-0");
    const QJsonObject blocks = read.value(QStringLiteral("frames")).toObject();
    const QJsonObject inlined = read.value(QStringLiteral("inlineFrames")).toObject();
    // The frames may be in a block or inline depending on the effect.
    const QJsonArray frames = blocks.contains(name) ? blocks.value(name).toArray()
                                                    : inlined.value(name).toArray();

    QFont font(c->fontFamily());
    font.setPixelSize(16);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setWeight(50);
    // No antialiasing, so the reference pixels take only full pen or background colours, as the
    // controller's levels can show.
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    const int len = fm.horizontalAdvance(text);
    // The reference is a single frame of screen width, so the whole text must fit into it.
    QVERIFY(len < W);
    QImage want(W, H, QImage::Format_ARGB32);
    want.fill(Qt::black);
    {
        QPainter p(&want);
        p.setFont(font);
        p.setPen(QColor(QStringLiteral("#ffa050")));
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        // Effect 19 starts at the left edge; effect 1 centres, e.g. an advance of 100 gives x =
        // (160 - 100) / 2 = 30.
        int x = effect == 19 ? 0 : (W - len) / 2;
        // The baseline puts the font's line box in the vertical middle of the 64 rows.
        const int y = (H - fm.height()) / 2 + fm.ascent();
        // Joined scripts, and every effect-1 page, are drawn in one call so shaping applies; other
        // scripts on the strip are drawn one character at a time, each at its own advance.
        if (joined || effect != 19) {
            p.drawText(x, y, text);
        } else {
            for (const QChar ch : text) {
                p.drawText(x, y, QString(ch));
                x += fm.horizontalAdvance(ch);
            }
        }
    }
    // 3 and 8 are the level counts for colour type 2 and grey 7.
    const QString diff = compareFrames(frames, want, 3, 8);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPlayData::scheduleBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    // Spaces in the expected hex are only for reading and are removed before the comparison.
    QTest::newRow("full") << "2025-01-02|2025-12-31|08:00:00|18:30:15|1010101"
                          << "aa14190102141 90c1f080000121e0f";
    // Empty text still yields 15 bytes, all zero (30 hex digits).
    QTest::newRow("empty") << "" << "000000000000000000000000000000";
    QTest::newRow("short fields") << "2025-1|x|8|18:30|11" << "c014190100000000000800001 21e00";
    // The same text as the full row without weekday characters; its expected bytes differ from the
    // full row's only in the first byte.
    QTest::newRow("no weekday chars") << "2025-01-02|2025-12-31|08:00:00|18:30:15|"
                                      << "00141901021419 0c1f080000121e0f";
}

void TestPlayData::scheduleBytes()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);
    // remove changes the fetched copy, so the data table itself is not affected.
    QCOMPARE(QString::fromLatin1(GenerateRun::scheduleBytes(text).toHex()), hex.remove(' '));
}

void TestPlayData::phoneBlock()
{
    std::unique_ptr<KAVScreen> s(screen(96, 48, 2, 7));
    KAVProgram *p = program(s.get());
    KAVRect *a = area(p, 0, QRect(0, 0, 40, 16));
    add(a, captionWith(QStringLiteral("Hello"), 1));
    add(a, captionWith(QStringLiteral("World"), 1));
    // An area of type 2 holding a Dial item, which appears as "Dial" in the message.
    add(area(p, 2, QRect(40, 0, 40, 40)), item(KAVInfo::Dial));
    KAVProgram *q = program(s.get());
    // An 80-character caption; the expected message holds only its first 50 characters.
    add(area(q, 0, QRect(0, 0, 40, 16)), captionWith(QString(80, QLatin1Char('x')), 1));
    area(q, 10, QRect(0, 16, 40, 16));
    KAVRect *sensor = area(q, 11, QRect(40, 16, 40, 16));
    KAVInfo *modbus = add(sensor, item(KAVInfo::Sensor));
    // Sensor type 3 appears as "Modbus" in the message.
    modbus->setSensorType(3);
    area(q, 11, QRect(40, 32, 40, 16)); // a sensor area without items names nothing
    KAVPublicTools().setStringValue(QStringLiteral("UserPhoneNum"), QStringLiteral("555"));
    // The additional bytes passed to generate appear at the very start of the message.
    const QByteArray prefix("PREFIX");
    const QByteArray image = generateOnce(s.get(), prefix);

    const QJsonObject read = readByPeer(image);
    QVERIFY(!read.isEmpty());
    const QJsonObject phone = read.value(QStringLiteral("phone")).toObject();
    QCOMPARE(phone.value(QStringLiteral("kind")).toString(), QStringLiteral("P"));
    QVERIFY(phone.value(QStringLiteral("jsonSumDiffers")).toBool());
    const QString message = phone.value(QStringLiteral("message")).toString();
    // The expected message has one empty field between the 50 'x' characters and "Modbus", hence
    // the two separators in a row.
    const QString expected = QStringLiteral("PREFIXDuvUvizeDiz:PC") + kSep + QStringLiteral("用户信息:555")
        + kSep + QStringLiteral("发送时间:2025-03-04 05:06:07") + kSep + QStringLiteral("发送内容:")
        + kSep + QStringLiteral("Hello") + kSep + QStringLiteral("World") + kSep
        + QStringLiteral("Dial") + kSep + QString(50, QLatin1Char('x')) + kSep + kSep
        + QStringLiteral("Modbus");
    QCOMPARE(message, expected);
    // J and 36 + J are checked by the peer; the read-back of the embedded JSON rebuilds it.
    const QJsonObject doc =
        QJsonDocument::fromJson(phone.value(QStringLiteral("json")).toString().toUtf8()).object();
    KAVScreenJson reader(settingsCatalogue());
    KAVScreenJson::ReadResult r = reader.readScreenJson(doc);
    QCOMPARE(int(r.status), int(KAVScreenJson::Ok));
    // The screen read back from the embedded JSON must have the same screen parameters as the one
    // generated from.
    QCOMPARE(r.screen->paraString(false), s->paraString(false));
    QCOMPARE(r.screen->programs.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (int slot = 0; slot < 8; ++slot) {
            KAVRect *x = s->programs.at(i)->rect(slot);
            KAVRect *y = r.screen->programs.at(i)->rect(slot);
            // In each of the 8 slots both screens have an area or both lack one.
            QCOMPARE(!x, !y);
            if (x && x->type() != 10) // the reader turns old sensor areas into new ones
                QCOMPARE(y->paraString(), x->paraString());
        }
}

void TestPlayData::cutFieldsAreReported()
{
    std::unique_ptr<KAVScreen> s(screen(64, 32, 0, 0));
    KAVRect *a = area(program(s.get()), 0, QRect(0, 0, 32, 16));
    for (int i = 0; i < 3; ++i) // the repeats past 255 in all are cut
        add(a, pictureWith(99));
    // Three pictures of repeat 99 make 3 * 100 = 300 instances, more than the 255 the image can
    // link.
    QCOMPARE(a->infos.first()->repeatCount(), 99);
    GenerateData g;
    QSignalSpy errors(&g, &GenerateData::errorOccurred);
    g.generate(s.get(), QByteArray(), false, false);
    // Exactly one error is reported, and its text must be a real message, not the bare key.
    QCOMPARE(errors.count(), 1);
    QVERIFY(!errors.at(0).at(0).toString().isEmpty());
    QVERIFY(errors.at(0).at(0).toString() != QLatin1String("dataCut"));
    const QJsonObject read = readByPeer(g.data);
    const QJsonObject ar = read.value(QStringLiteral("programs")).toArray().at(0).toObject()
                               .value(QStringLiteral("areas")).toArray().at(0).toObject();
    // The 300 instances are cut to 255 links.
    QCOMPARE(ar.value(QStringLiteral("instanceLinks")).toArray().size(), 255);
    // nothing to cut: no report
    a->infos.last()->setRepeatCount(3);
    errors.clear();
    g.generate(s.get(), QByteArray(), false, false);
    QCOMPARE(errors.count(), 0);
}

void TestPlayData::malformedAreaText()
{
    QImage frame(16, 8, QImage::Format_ARGB32);
    frame.fill(Qt::red);
    // Starting out with content proves that each failing call below empties it.
    QByteArray out("old");
    // Well-formed area text has five fields joined by kSep.
    const QString good = QStringList{"0", "0,0,16,8", "0-0-0", "0-0-0", "0"}.join(kSep);
    QVERIFY(GenerateRun::renderSingleFrame(good, frame, 1, 8, 2, 7, out) > 0);
    // Three and six fields are both rejected with 0 and an emptied output.
    for (int n : {3, 6}) {
        QStringList parts = good.split(kSep);
        while (parts.size() < n)
            parts << QStringLiteral("0");
        while (parts.size() > n)
            parts.removeLast();
        QCOMPARE(GenerateRun::renderSingleFrame(parts.join(kSep), frame, 1, 8, 2, 7, out), 0);
        QVERIFY(out.isEmpty());
    }
    // no frame, no band: nothing and no division
    QCOMPARE(GenerateRun::renderSingleFrame(good, frame, 1, 0, 2, 7, out), 0);
    QCOMPARE(GenerateRun::renderSingleFrame(good, QImage(), 1, 8, 2, 7, out), 0);
    QVERIFY(out.isEmpty());
}

void TestPlayData::peerRefusesDamage()
{
    std::unique_ptr<KAVScreen> s(screen(64, 32, 2, 7));
    add(area(program(s.get()), 0, QRect(0, 0, 32, 16)), captionWith(QStringLiteral("A"), 1));
    const QByteArray image = generateOnce(s.get());
    QVERIFY(!readByPeer(image).isEmpty());
    // Flipping one bit at the second byte, near the start, in the middle and at the last byte must
    // each make the peer refuse the image.
    for (int pos : {1, 20, 60, int(image.size()) / 2, int(image.size()) - 1}) {
        QByteArray bad = image;
        bad[pos] = char(bad.at(pos) ^ 0x10);
        QVERIFY2(readByPeer(bad).isEmpty(), qPrintable(QString::number(pos)));
    }
    // Dropping the last byte is refused too.
    QVERIFY(readByPeer(image.left(image.size() - 1)).isEmpty());
}

void TestPlayData::flagsAndProgress()
{
    std::unique_ptr<KAVScreen> s(screen(64, 32, 2, 7));
    KAVProgram *p = program(s.get());
    add(area(p, 0, QRect(0, 0, 32, 16)), captionWith(QStringLiteral("A"), 1));
    KAVRect *b = area(p, 0, QRect(32, 0, 32, 16));
    add(b, captionWith(QStringLiteral("B"), 1));
    add(b, captionWith(QStringLiteral("C"), 1));
    GenerateData g;
    QSignalSpy progress(&g, &GenerateData::progress);
    QSignalSpy complete(&g, &GenerateData::genComplete);
    // With both flags false the call returns true and emits nothing.
    QVERIFY(g.generate(s.get(), QByteArray(), false, false));
    QCOMPARE(progress.count(), 0);
    QCOMPARE(complete.count(), 0);
    // With both flags true, genComplete fires exactly once with true, and progress is reported.
    g.generate(s.get(), QByteArray(), true, true);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.at(0).at(0).toBool(), true);
    QVector<double> values;
    for (const QList<QVariant> &v : progress)
        values << v.at(0).toDouble();
    // Progress starts at 0 and ends at 0.2; the 1e-12 tolerance below allows for rounding in sums
    // that do not decrease.
    QCOMPARE(values.first(), 0.0);
    QCOMPARE(values.last(), 0.2);
    for (int i = 1; i < values.size(); ++i)
        QVERIFY(values.at(i) >= values.at(i - 1) - 1e-12);
    // the phone block and the zero row both report 0.1
    QVERIFY(values.count(0.1) >= 2);
    bool twice = false;
    for (int i = 1; i < values.size(); ++i)
        twice = twice || (values.at(i) == 0.1 && values.at(i - 1) == 0.1);
    QVERIFY(twice);
    // item shares: 0.05 for the first area, 0.025 for each item of the second
    QVERIFY(qAbs(values.at(1) - 0.05) < 1e-9);
    // Traced: 0 at start, 0.05 after the one-item area, then 0.05 + 0.025 = 0.075 after item B;
    // item C brings it to 0.1.
    QVERIFY(qAbs(values.at(2) - 0.075) < 1e-9);

    // no selected program: data, 0.2 and completion
    p->Selected = false;
    progress.clear();
    complete.clear();
    g.generate(s.get(), QByteArray(), true, true);
    // Even with nothing selected, the image is produced, progress ends at 0.2 and completion is
    // signalled.
    QVERIFY(!g.data.isEmpty());
    QCOMPARE(progress.last().at(0).toDouble(), 0.2);
    QCOMPARE(complete.count(), 1);
}

void TestPlayData::smspDoubling()
{
    std::unique_ptr<KAVScreen> s(screen(64, 64, 2, 7));
    // Without the double-sided flag the same pointer comes back, so no copy is made and the result
    // is not deleted here.
    QCOMPARE(GenerateData::prepareScreen(s.get()), s.get());
    s->setSmsp(true);
    KAVProgram *p = program(s.get());
    for (int i = 0; i < 4; ++i)
        add(area(p, 0, QRect(16 * i, i == 0 ? 0 : 8, 16, 16)), captionWith(QStringLiteral("S"), 1));
    KAVProgram *q = program(s.get());
    // Five empty areas in program q, more than the copy keeps.
    for (int i = 0; i < 5; ++i)
        area(q, 0, QRect(8 * i, 0, 8, 16));
    std::unique_ptr<KAVScreen> copy(GenerateData::prepareScreen(s.get()));
    QVERIFY(copy.get() != s.get());
    // The 64-row screen is doubled to 128 rows.
    QCOMPARE(copy->height(), 128);
    // Four areas become eight in the copy.
    QCOMPARE(copy->programs.at(0)->rectCount(), 8);
    QCOMPARE(copy->programs.at(1)->rectCount(), 8); // extras dropped
    const QRect a = copy->programs.at(0)->rect(0)->geometry;
    const QRect b = copy->programs.at(0)->rect(1)->geometry;
    // QRect::bottom is inclusive, so the first copied area starts at row 64 and the second ends at
    // row 64.
    QCOMPARE(a.top(), 64);
    QCOMPARE(b.bottom(), 64);
    // Each copied area keeps its single caption.
    QCOMPARE(copy->programs.at(0)->rect(0)->infos.size(), 1);
    QCOMPARE(copy->programs.at(0)->rect(1)->infos.size(), 1);
}

void TestPlayData::pinWeights()
{
    // The default weights; "S1.3,S2.2,S3.1,S4.0" gives the same four, so each number after the dot
    // acts as a power of two: 3 gives 8, 0 gives 1.
    const QStringList w{"8", "4", "2", "1"};
    QCOMPARE(GenerateData::pinWeights(QString()), w);
    QCOMPARE(GenerateData::pinWeights(QStringLiteral("S1.3,S2.2,S3.1,S4.0")), w);
    // By the same rule 10 gives 2^10 = 1024.
    QCOMPARE(GenerateData::pinWeights(QStringLiteral("X1.10")), QStringList{"1024"});
}

void TestPlayData::secondRunHoldsNothingOfFirst()
{
    // The first run uses a larger full-colour screen with a background, a lace and extra bytes, so
    // any leftover state would change the second, smaller run.
    std::unique_ptr<KAVScreen> big(screen(96, 48, 2, 7));
    add(area(program(big.get(), QStringLiteral("bkclr-red"), kLace.arg(1)), 0, QRect(0, 0, 64, 32)),
        captionWith(QStringLiteral("first run"), 1));
    std::unique_ptr<KAVScreen> small(screen(64, 32, 1, 3));
    add(area(program(small.get()), 0, QRect(0, 0, 32, 16)), captionWith(QStringLiteral("b"), 1));
    GenerateData g;
    g.setPhoneKey(QStringLiteral("UserPhoneNum"));
    g.generate(big.get(), QByteArray("x"), false, false);
    const QByteArray first = g.data;
    g.generate(small.get(), QByteArray(), false, false);
    // The second run must equal a fresh generator's output for the same screen.
    QCOMPARE(g.data, generateOnce(small.get()));
    // determinism: the same clock gives the same bytes
    g.generate(big.get(), QByteArray("x"), false, false);
    QCOMPARE(g.data, first);
}

// The next runs write where an earlier image was only when nobody holds that image any more.
void TestPlayData::heldImageIsNotWrittenOver()
{
    std::unique_ptr<KAVScreen> one, two;
    twoScreens(one, two);
    const QByteArray expected = generateOnce(two.get());
    GenerateData g;
    g.setPhoneKey(QStringLiteral("UserPhoneNum"));
    g.generate(one.get(), QByteArray(), false, false);
    // held shares g.data's buffer through implicit sharing, as a pending send would.
    const QByteArray held = g.data; // as a send in progress holds it
    // A deep copy of the bytes, independent of the shared buffer, to compare against afterwards.
    const QByteArray bytes(held.constData(), held.size());
    // Six further runs; each must give the second screen's image without writing into the buffer
    // held above.
    for (int run = 0; run < 6; ++run) {
        g.generate(two.get(), QByteArray(), false, false);
        QCOMPARE(g.data, expected);
    }
    QCOMPARE(held, bytes);
}

// The operator's screen is copied when the run is asked for; editing or deleting it meanwhile
// changes nothing, and its page counts are not written by the run.
void TestPlayData::runReadsItsOwnCopy()
{
    auto build = [] {
        KAVScreen *s = screen(96, 48, 2, 7);
        KAVRect *a = area(program(s), 0, QRect(0, 0, 48, 16));
        add(a, captionWith(QStringLiteral("a caption long enough for pages"), 1));
        return s;
    };
    std::unique_ptr<KAVScreen> untouched(build());
    const QByteArray expected = generateOnce(untouched.get());
    KAVInfo *item0 = untouched->programs.at(0)->rect(0)->infos.first();
    // Generating does not write the page count of the operator's item; it stays 0.
    QCOMPARE(item0->pageCount(), 0);

    GenerateData g;
    g.setPhoneKey(QStringLiteral("UserPhoneNum"));
    QSignalSpy complete(&g, &GenerateData::genComplete);
    KAVScreen *original = build();
    // gen only queues the job; the screen is edited, cleared and deleted before the run completes.
    g.gen(original, QByteArray());
    original->programs.at(0)->rect(0)->infos.first()->setContent(QStringLiteral("changed"));
    original->clearPrograms();
    delete original;
    // QTRY_COMPARE keeps the event loop running until the queued run signals completion or the
    // default timeout passes.
    QTRY_COMPARE(complete.count(), 1);
    QCOMPARE(g.data, expected);
}

void TestPlayData::backToBackJobsDeliverTheirOwnImages()
{
    std::unique_ptr<KAVScreen> one, two;
    twoScreens(one, two);
    const QByteArray a = generateOnce(one.get());
    const QByteArray b = generateOnce(two.get());
    QVERIFY(a != b);
    GenerateData g;
    g.setPhoneKey(QStringLiteral("UserPhoneNum"));
    QList<QByteArray> seen;
    // Each completion records g.data at that moment, so the list shows the image each job
    // delivered, in order.
    connect(&g, &GenerateData::genComplete, this, [&] { seen << g.data; });
    g.gen(one.get(), QByteArray());
    g.gen(two.get(), QByteArray());
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0), a);
    QCOMPARE(seen.at(1), b);
}

void TestPlayData::destructorWaitsForTheRun()
{
    std::atomic<int> reads{0};
    // Each clock read sleeps 150 ms and is counted, so runs are slow enough to still be working
    // when the generator goes out of scope; cleanup later resets this clock.
    KAVClock::set([&reads] {
        QThread::msleep(150);
        ++reads;
        return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
    });
    std::unique_ptr<KAVScreen> s(screen(64, 32, 2, 7));
    add(area(program(s.get()), 0, QRect(0, 0, 32, 16)), captionWith(QStringLiteral("slow"), 1));
    {
        // The generator is destroyed right after two runs are queued.
        GenerateData g;
        g.gen(s.get(), QByteArray());
        g.gen(s.get(), QByteArray());
    }
    // both runs read the clock for their message and trailer before the generator went
    const int atEnd = reads.load();
    // At least two reads per run, four for both runs, must have happened before destruction
    // finished.
    QVERIFY(atEnd >= 4);
    // No read during the next 400 ms shows nothing kept running after destruction.
    QThread::msleep(400);
    QCOMPARE(reads.load(), atEnd);
}

// A job queued while a direct run works waits for it: the two share the generator's state,
// and each still gives its own screen's image.
void TestPlayData::queuedAndDirectRunsTakeTurns()
{
    std::unique_ptr<KAVScreen> one, two;
    twoScreens(one, two);
    const QByteArray a = generateOnce(one.get());
    const QByteArray b = generateOnce(two.get());
    GenerateData g;
    g.setPhoneKey(QStringLiteral("UserPhoneNum"));
    QByteArray queued;
    connect(&g, &GenerateData::genComplete, this, [&] { queued = g.data; });
    // inside counts clock reads in progress at once; most keeps the highest count seen.
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    bool asked = false;
    KAVClock::set([&] {
        // the direct run, reading the clock, queues a job and dwells there
        const bool direct = QThread::currentThread() == qApp->thread();
        const int now = ++inside;
        most = std::max(most.load(), now);
        // Only the first clock read of the direct run queues the job for the first screen.
        if (direct && !asked) {
            asked = true;
            g.gen(one.get(), QByteArray());
        }
        // The direct run dwells 300 ms, long enough for the queued job to overlap it if the two
        // were not serialized.
        QThread::msleep(direct ? 300 : 10);
        --inside;
        return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890));
    });
    // Runs synchronously on this thread and returns after the direct run is done.
    g.generate(two.get(), QByteArray(), false, false);
    const QByteArray direct = g.data;
    QTRY_VERIFY(!queued.isEmpty());
    // Replaces the lambda, which captures locals of this function, before they go out of scope.
    fixClock();
    QVERIFY(asked);
    // A maximum of 1 proves the two runs never read the clock at the same time.
    QCOMPARE(most.load(), 1);
    QCOMPARE(direct, b);
    QCOMPARE(queued, a);
}

// Every run frees its copy and the doubled copy of a double-sided screen: the heap in use
// does not grow with the number of runs.
void TestPlayData::noScreensLeftAfterRuns()
{
    std::unique_ptr<KAVScreen> s(screen(64, 32, 2, 7));
    s->setSmsp(true);
    KAVProgram *p = program(s.get());
    for (int i = 0; i < 4; ++i)
        add(area(p, 0, QRect(16 * i, 0, 16, 16)), captionWith(QStringLiteral("c"), 1));
    GenerateData g;
    // Three warm-up runs first, so one-time allocations are not counted as growth.
    for (int i = 0; i < 3; ++i)
        g.generate(s.get(), QByteArray(), false, false);
    // mallinfo2().uordblks is glibc's count of heap bytes currently allocated.
    const size_t before = mallinfo2().uordblks;
    // Fifty measured runs; a leaked screen copy per run would exceed the bound many times over.
    for (int i = 0; i < 50; ++i)
        g.generate(s.get(), QByteArray(), false, false);
    const qint64 growth = qint64(mallinfo2().uordblks) - qint64(before);
    // one screen with its programs, eight areas and eight items is far larger than this
    QVERIFY2(growth < 48 * 1024, qPrintable(QString::number(growth)));
}

// The committed sample screens (captions, borders, backgrounds; rotation 0 and 1) through
// gen_playdata and the reader. SORVANE_WRITE_SAMPLE=1 rewrites the samples from here.
void TestPlayData::sampleThroughTool()
{
    const QString folder = testsupport::dataFile(QStringLiteral("playdata"));
    // Setting the variable rewrites sample_r0.json and sample_r1.json from the screens built here
    // before they are checked.
    if (qEnvironmentVariableIsSet("SORVANE_WRITE_SAMPLE")) {
        for (int r : {0, 1}) {
            std::unique_ptr<KAVScreen> s(screen(128, 64, 2, 7));
            s->setRotate(r);
            KAVProgram *p = program(s.get(), QStringLiteral("color-0-0"), kLace.arg(1));
            KAVRect *a = area(p, 0, QRect(4, 4, 72, 28), QStringLiteral("color-1-0"),
                              QStringLiteral("0"), kLace.arg(2));
            add(a, captionWith(QStringLiteral("Sorvane sample caption"), 1));
            add(a, captionWith(QStringLiteral("Scroll"), 19));
            KAVRect *b = area(p, 0, QRect(80, 8, 44, 48), QStringLiteral("0-0-0"),
                              QStringLiteral("2"), QStringLiteral("0-0-0"));
            add(b, captionWith(QStringLiteral("Up"), 17));
            add(b, caption(QStringLiteral("JBZ"), QStringLiteral("lime"), 10));
            KAVProgram *q = program(s.get());
            add(area(q, 0, QRect(0, 36, 64, 24)), captionWith(QStringLiteral("Page two"), 14));
            QFile f(QStringLiteral("%1/sample_r%2.json").arg(folder).arg(r));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(KAVScreenJson::screenToJson(s.get())).toJson());
        }
    }
    // The tool is looked for one directory above the test binary; the test is skipped if it has
    // not been built.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../gen_playdata");
    if (!QFile::exists(tool))
        QSKIP("gen_playdata is not built");
    QTemporaryDir out;
    for (int r : {0, 1}) {
        const QString bin = out.filePath(QStringLiteral("r%1.bin").arg(r));
        QProcess run;
        // Arguments: the sample JSON, the output file, the pinned time and the phone value 555.
        run.start(tool, {QStringLiteral("%1/sample_r%2.json").arg(folder).arg(r), bin,
                         QStringLiteral("--time"), QStringLiteral("2025-03-04T05:06:07.890"),
                         QStringLiteral("--phone"), QStringLiteral("555")});
        // Waits up to 60 s for the tool to finish.
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QFile f(bin);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // If the variable names a folder, the peer is asked to write a sheet image per rotation
        // there.
        const QString sheet = qEnvironmentVariable("SORVANE_SAMPLE_SHEETS");
        const QStringList extra = sheet.isEmpty()
            ? QStringList()
            : QStringList{QStringLiteral("--sheet"), QStringLiteral("%1/sheet_r%2.png").arg(sheet).arg(r)};
        const QJsonObject read = readByPeer(f.readAll(), extra);
        QVERIFY(!read.isEmpty());
        QCOMPARE(read.value(QStringLiteral("rotation")).toInt(), r);
        // Each sample must yield at least six blocks, and the phone message must carry the phone
        // value given on the command line.
        QVERIFY(read.value(QStringLiteral("blocks")).toArray().size() >= 6);
        QVERIFY(read.value(QStringLiteral("phone")).toObject().value(QStringLiteral("message"))
                    .toString().contains(QStringLiteral("555")));
    }
}

SORVANE_TEST_MAIN(TestPlayData)
#include "tst_playdata.moc"
