/*
 * Checks how FunctionRecords and GenerateData turn screen input and power-on settings, schedule
 * texts, sensor warnings and sensor items into blocks of numbered records. Results are compared as
 * flattened text against expected strings, against expectation files, and against the playdata.py
 * peer's tree reading of a generated image. Helpers build sensor items from their default entries,
 * place each in a type-11 area and run the builder through an LEDImageDrawer set up from the
 * screen. blocksOf returns the blocks directly, while generateOnce runs the whole generator and
 * watches its error signal. The clock is fixed first so time-dependent output is the same on every
 * run.
 */
#include "generate/FunctionRecords.h"
#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "model/KAVResource.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace renderfixtures;
using CountRec = GenerateData::CountRec;
using Entries = QMap<int, QString>;

namespace {

// One line per block: "block a,b,c,d|group K|rec N|short ID T|long ID TYPE T|…".
QString recordText(const GenerateData::PairRec &r)
{
    // Short entries come first, then long entries, each in stored order. This is the same text
    // form that every expected string in this file uses.
    QStringList out{QStringLiteral("rec %1").arg(r.number)};
    for (const auto &s : r.shortEntries)
        out << QStringLiteral("short %1 %2").arg(s.id).arg(s.text);
    for (const auto &l : r.longEntries)
        out << QStringLiteral("long %1 %2 %3").arg(l.first).arg(l.second).arg(l.text);
    return out.join(QLatin1Char('|'));
}

QString groupText(const GenerateData::RecordGroup &g)
{
    QStringList out{QStringLiteral("group %1").arg(g.kind)};
    for (const auto &r : g.records)
        out << recordText(r);
    return out.join(QLatin1Char('|'));
}

QString blockText(const CountRec &b)
{
    QStringList out{QStringLiteral("block %1,%2,%3,%4").arg(b.a).arg(b.b).arg(b.c).arg(b.d)};
    for (const auto &g : b.groups)
        out << groupText(g);
    return out.join(QLatin1Char('|'));
}

QStringList blocksText(const QVector<CountRec> &blocks)
{
    QStringList out;
    for (const CountRec &b : blocks)
        out << blockText(b);
    return out;
}

// These are the pin weights 8, 4, 2, 1; a key's position in this list picks its weight.
const QStringList kWeights{QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("2"),
                           QStringLiteral("1")};

QString joinEntries(const QStringList &entries)
{
    // Joins the entries with the separator KAVResource uses for sensor parameters, the form that
    // setSensorPara parses.
    return entries.join(KAVResource::instance()->sensorParaSeparator());
}

// A sensor item of that kind: its default entries with the given ones replaced.
KAVInfo *sensor(int kind, const QMap<int, QString> &entries = {},
                const QString &warning = QString())
{
    // The caller owns the returned item. It is either handed to an area or held in a unique_ptr.
    KAVInfo *i = item(KAVInfo::Sensor);
    i->setSensorType(kind);
    // Starts from the kind's default entries, so a test only needs to name the indexes it changes.
    QStringList e = i->sensorClassList();
    i->updateSensorPara(e);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        e[it.key()] = it.value();
    // A refused entry list only logs a warning. The item keeps whatever setSensorPara left, and
    // the expected output then shows the difference.
    if (!i->setSensorPara(joinEntries(e)))
        qWarning("sensor entries refused");
    i->setSensorWarning(warning);
    return i;
}

// The blocks of a screen's function records, as the generator builds them.
QVector<CountRec> blocksOf(KAVScreen *s, bool *cut = nullptr)
{
    // The drawer is set from the screen: greyLevels is one above the screen's gray level, and the
    // height is passed on for the record builder.
    LEDImageDrawer drawer(true, nullptr);
    drawer.colourType = s->colorCount();
    drawer.greyLevels = s->grayLevel() + 1;
    drawer.screenHeight = s->height();
    FunctionRecords records(&drawer);
    QVector<CountRec> blocks;
    records.build(s, blocks);
    // cut reports whether the builder stopped adding blocks because numbers ran out;
    // variableLimits relies on it.
    if (cut)
        *cut = records.cut;
    return blocks;
}

KAVScreen *screenWith(const QVector<KAVInfo *> &items)
{
    KAVScreen *s = screen(128, 64, 2, 7);
    KAVProgram *p = program(s);
    int slot = 0;
    for (KAVInfo *i : items) {
        // Each item gets its own area, 96 wide at y = 8·slot and 16 tall. An area whose slot would
        // end past row 64 is only 8 tall.
        add(area(p, 11, QRect(0, 8 * slot, 96, 8 * (slot + 1) > 64 ? 8 : 16)), i);
        ++slot;
    }
    return s;
}

QByteArray generateOnce(KAVScreen *s, bool *cut = nullptr)
{
    GenerateData g;
    // The spy is attached before generate() runs, so any error emitted during the run counts as a
    // cut.
    QSignalSpy errors(&g, &GenerateData::errorOccurred);
    g.generate(s, QByteArray(), false, false);
    if (cut)
        *cut = !errors.isEmpty();
    return g.data;
}

// The peer's tree dump of the play data; empty with *ok false when it refused them.
QString peerTree(const QByteArray &image, bool *ok)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(image);
    // The file is closed before the peer runs, so all bytes are written when it reads them.
    f.close();
    const QByteArray out = testsupport::runPeer(QStringLiteral("playdata.py"),
                                                {QStringLiteral("read"), path}, QByteArray(), ok);
    // If the peer fails or prints no object, the result is an empty string, and ok tells the two
    // cases apart.
    return QJsonDocument::fromJson(out).object().value(QStringLiteral("tree")).toString();
}

// An expectation file without its comment lines (those starting with "#").
QString expectedTree(const QString &name)
{
    QFile f(QStringLiteral(SORVANE_TEST_DATA_DIR "/records/") + name);
    // A missing file returns "missing <name>", so the comparison fails with the file's name
    // instead of an empty text.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("missing ") + name;
    QStringList lines;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1Char('#')) && !line.trimmed().isEmpty())
            lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestFunctionRecords : public QObject
{
    Q_OBJECT
private slots:
    // Pins the clock to one moment so any record that depends on the current time is the same on
    // every run.
    void initTestCase() { KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7))); }
    void screenRecords_data();
    void screenRecords();
    void scheduleGroups_data();
    void scheduleGroups();
    void alarmLevels_data();
    void alarmLevels();
    void sensorKinds_data();
    void sensorKinds();
    void treeDumps_data();
    void treeDumps();
    void runningNumbers();
    void requestChain();
    void variableLimits();
    void everyKind();
};

void TestFunctionRecords::screenRecords_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("powerOn");
    QTest::addColumn<QStringList>("expected");
    // Every input record lands in one block with place -1,-1 and group 32.
    const QString io = QStringLiteral("block -1,-1,0,0|group 32|");
    QTest::newRow("nothing") << QStringList() << QStringList() << QString() << QStringList();
    // A value starting with 0 gives no record at all.
    QTest::newRow("value 0 skipped") << QStringList{"2"} << QStringList{"0-5"} << QString()
                                     << QStringList();
    // A "1_5_9" value gives two records for the same pin weight 2: the second short entry is 0 for
    // one and 2 for the other, with programs 5 and 9.
    QTest::newRow("connected and disconnected")
        << QStringList{"2"} << QStringList{"1_5_9"} << QString()
        << QStringList{io + "rec 1|short 2 (4)2_(4)0|long 129 2 (2)5|long 129 3 1|"
                            "rec 1|short 2 (4)2_(4)2|long 129 2 (2)9|long 129 3 1"};
    // "+101" selects pins 0 and 2, so the weights 8 and 2 are ORed into 10.
    QTest::newRow("combination ORs pins 0 and 2")
        << QStringList{"+101"} << QStringList{"6-0"} << QString()
        << QStringList{io + "rec 1|short 2 (4)10_(4)0|long 129 1 1|long 129 3 0"};
    // QMap sorts the keys, so the records follow keys 0, 1, 2, 3 and their weights 8, 4, 2, 1,
    // whatever order the rows list them in.
    QTest::newRow("codes in key order")
        << QStringList{"3", "0", "1", "2"} << QStringList{"7-0", "2-0", "4-3", "X-9"} << QString()
        << QStringList{io + "rec 1|short 2 (4)8_(4)0|long 129 1 0|long 129 3 1|"
                            "rec 1|short 2 (4)4_(4)0|long 129 2 (2)3|long 129 3 1|"
                            "rec 1|short 2 (4)2_(4)0|long 129 2 (2)9|long 129 3 1|"
                            "rec 1|short 2 (4)1_(4)0|long 129 1 0|long 129 3 0"};
    // Key "4" has no fifth weight and "+00001" names a fifth pin, so both are dropped. Only key 1,
    // with weight 4, is left.
    QTest::newRow("pin outside the list skipped")
        << QStringList{"4", "+00001", "1"} << QStringList{"3-0", "3-0", "5-2"} << QString()
        << QStringList{io + "rec 1|short 2 (4)4_(4)0|long 129 2 (2)2|long 129 3 0"};
    // Power-on records go in their own block under group 129 with an empty short entry 1.
    const QString on = QStringLiteral("block -1,-1,0,0|group 129|rec 1|short 1 |");
    QTest::newRow("power-on last program") << QStringList() << QStringList() << QStringLiteral("2-0")
                                           << QStringList{on + "long 129 4 0"};
    QTest::newRow("power-on program 7") << QStringList() << QStringList() << QStringLiteral("1-7")
                                        << QStringList{on + "long 129 2 (2)7|long 129 3 1"};
    // Choice 0, an unknown choice such as 3, and a value with three parts all give no power-on
    // block.
    QTest::newRow("power-on in order") << QStringList() << QStringList() << QStringLiteral("0-5")
                                       << QStringList();
    QTest::newRow("power-on unknown choice") << QStringList() << QStringList()
                                             << QStringLiteral("3-1") << QStringList();
    QTest::newRow("power-on three parts") << QStringList() << QStringList()
                                          << QStringLiteral("1-2-3") << QStringList();
    // When both are set, the input block comes before the power-on block.
    QTest::newRow("both blocks, inputs first")
        << QStringList{"0"} << QStringList{"3-0"} << QStringLiteral("2-0")
        << QStringList{io + "rec 1|short 2 (4)8_(4)0|long 129 1 1|long 129 3 1",
                       on + "long 129 4 0"};
}

void TestFunctionRecords::screenRecords()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(QString, powerOn);
    QFETCH(QStringList, expected);
    QMap<QString, QString> map;
    // keys and values are paired by index into the map the builder reads.
    for (int i = 0; i < keys.size(); ++i)
        map.insert(keys.at(i), values.at(i));
    QVector<CountRec> blocks;
    FunctionRecords::screenRecords(map, powerOn, kWeights, blocks);
    QCOMPARE(blocksText(blocks), expected);
    // The card's pin list in its own order gives the default weights.
    QCOMPARE(GenerateData::pinWeights(QStringLiteral("S1.3,S2.2,S3.1,S4.0")), kWeights);
}

void TestFunctionRecords::scheduleGroups_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expected");
    // Empty text makes parseParaGroups return false and add no group.
    QTest::newRow("empty") << QString() << false << QString();
    // Format of one group: kind+record-shortId,text.longA,longB,text; here 1+2-5,(2)7.129,2,(2)9
    // becomes group 1, record 2, short 5 "(2)7" and long 129 2 "(2)9".
    QTest::newRow("example") << QStringLiteral("1+2-5,(2)7.129,2,(2)9") << true
                             << QStringLiteral("group 1|rec 2|short 5 (2)7|long 129 2 (2)9");
    // Groups are split on ";" and kept in text order, so group 3 comes before group 1.
    QTest::newRow("two groups in order")
        << QStringLiteral("3+4-1,.130,1,(4)5;1+2-5,(2)7.129,2,(2)9") << true
        << QStringLiteral("group 3|rec 4|short 1 |long 130 1 (4)5"
                          "|group 1|rec 2|short 5 (2)7|long 129 2 (2)9");
    // "*" separates records, "#" separates conditions, and ":" separates actions. Empty actions
    // between ":" are skipped.
    QTest::newRow("records, conditions, empty actions")
        << QStringLiteral("7+1-2,(2)1#3,(4)9.:129,1,1::*2-6,.129,3,0:") << true
        << QStringLiteral("group 7|rec 1|short 2 (2)1|short 3 (4)9|long 129 1 1"
                          "|rec 2|short 6 |long 129 3 0");
    // A group with no "+" is dropped while the rest still parse, so the call still returns true.
    QTest::newRow("no plus") << QStringLiteral("5;1+2-5,.1,1,1") << true
                             << QStringLiteral("group 1|rec 2|short 5 |long 1 1 1");
    // Malformed records are dropped one by one; only record 8 is complete here.
    QTest::newRow("no minus, no dot, two dots, short action")
        << QStringLiteral("1+2*3-5,(2)7*4-1.2.3*6-5,.129,2*8-1,.1,1,1") << true
        << QStringLiteral("group 1|rec 8|short 1 |long 1 1 1");
}

void TestFunctionRecords::scheduleGroups()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QFETCH(QString, expected);
    CountRec block;
    // The result and the groups are both checked, since a false return can still leave groups
    // behind.
    QCOMPARE(GenerateData::parseParaGroups(text, block), result);
    QStringList groups;
    for (const auto &g : block.groups)
        groups << groupText(g);
    QCOMPARE(groups.join(QLatin1Char('|')), expected);
}

void TestFunctionRecords::alarmLevels_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type"); // thermo P0
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("expected");
    // Every warning record ends by setting 129 3 to 1.
    const QString lock = QStringLiteral("|long 129 3 1");
    // A counter warning with code 0 gives two records, short 8 and short 7, with the same
    // threshold of 30.
    QTest::newRow("counter equal-or-above 30")
        << 1 << QString() << QStringLiteral("0,30,1")
        << QStringLiteral("rec 1|short 8 (2)0_(2)4_(2)30|long 129 1 1") + lock
               + QStringLiteral("|rec 1|short 7 (2)0_(2)4_(2)30|long 129 1 1") + lock;
    // Thresholds are stored ×10 with the fraction cut off: 25.5 → 255, 60 → 600, 1.15 → 11 and
    // −1.15 → −11.
    QTest::newRow("thermo 25.5 temperature")
        << 0 << QStringLiteral("2") << QStringLiteral("1,25.5,0,0")
        << QStringLiteral("rec 1|short 5 (2)4_(2)8_(2)255|long 129 1 0") + lock;
    QTest::newRow("thermo humidity level")
        << 0 << QStringLiteral("2") << QStringLiteral("2,60,1,1")
        << QStringLiteral("rec 1|short 4 (2)0_(2)4_(2)600|long 129 1 1") + lock;
    QTest::newRow("thermo three parts, humidity only")
        << 0 << QStringLiteral("1") << QStringLiteral("3,1.15,1")
        << QStringLiteral("rec 1|short 3 (2)0_(2)4_(2)11|long 129 1 1") + lock;
    // With three parts, the thermo type entry decides whether the record reads the temperature
    // fields (2)4_(2)8 or the humidity fields (2)0_(2)4.
    QTest::newRow("thermo three parts, temperature shown")
        << 0 << QStringLiteral("0") << QStringLiteral("3,-1.15,1")
        << QStringLiteral("rec 1|short 3 (2)4_(2)8_(2)-11|long 129 1 1") + lock;
    // Parts separated by ";" each give one record in order. A "-N" suffix sends program N through
    // 129 2 instead of setting 129 1.
    QTest::newRow("codes 4, -1, 5 and a program")
        << 1 << QString() << QStringLiteral("4,7,1-3;-1,7,1;5,7,0;2,7")
        << QStringLiteral("rec 1|short 6 (2)0_(2)4_(2)7|long 129 2 (2)3") + lock
               + QStringLiteral("|rec 1|short 7 (2)0_(2)4_(2)7|long 129 2 (2)3") + lock
               + QStringLiteral("|rec 1|short 8 (2)0_(2)4_(2)7|long 129 1 1") + lock
               + QStringLiteral("|rec 1|short 6 (2)0_(2)4_(2)7|long 129 1 0") + lock;
    QTest::newRow("none") << 1 << QString() << QString() << QString();
}

void TestFunctionRecords::alarmLevels()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    QFETCH(QString, warning);
    QFETCH(QString, expected);
    QMap<int, QString> entries;
    if (!type.isEmpty())
        entries.insert(0, type);
    std::unique_ptr<KAVInfo> info(sensor(kind, entries, warning));
    QVector<GenerateData::PairRec> records;
    GenerateData::sensorWarningRecords(info.get(), records);
    QStringList out;
    for (const auto &r : records)
        out << recordText(r);
    QCOMPARE(out.join(QLatin1Char('|')), expected);
}

void TestFunctionRecords::sensorKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("expected"); // groups of the area's block, then its line
    // head and digit are shared parts of the display records. digit's first argument is the place
    // value (100, 10, 1) and its second the position, counting up from 256.
    const QString head = QStringLiteral("(2)4_(2)8_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)");
    const QString digit = QStringLiteral("_0_(3)0_(4)%1_(4)10_(2)0_(2)%2");
    QTest::newRow("thermometer, 2 digits")
        << 0 << QMap<int, QString>{{0, "0"}, {3, "0"}, {4, "1"}, {5, "0"}, {10, "0"}, {14, "0"}}
        << QStringList{QStringLiteral("group 131|rec 1|short 1 |long 130 1 ") + head
                           + QStringLiteral("0_(4)0_2") + digit.arg(100).arg(256)
                           + digit.arg(10).arg(257),
                       QStringLiteral("block 0,0,256,2")};
    // Here 1.15 is stored as 115 and the third digit takes position 258, so the block count is 3.
    QTest::newRow("fahrenheit, minus, decimal, correction 1.15")
        << 0
        << QMap<int, QString>{{0, "0"}, {3, "1"}, {4, "0"}, {5, "3"}, {10, "1.15"}, {14, "1"}}
        << QStringList{QStringLiteral("group 131|rec 1|short 1 |long 130 1 ")
                           + QStringLiteral("(2)4_(2)8_2_(4)0_1_(4)0_(4)18_(4)10_(4)2147483647_(4)")
                           + QStringLiteral("331_(4)0_3_1_(3)0_(4)1_(4)10_(2)0_(2)256")
                           + digit.arg(10).arg(257) + digit.arg(1).arg(258),
                       QStringLiteral("block 0,0,256,3")};
    // The humidity line follows the temperature line in the same group, and its four digits take
    // 256..259.
    QTest::newRow("humidity after temperature")
        << 0
        << QMap<int, QString>{{0, "2"}, {3, "0"}, {4, "0"}, {5, "0"}, {10, "0"}, {11, "-2.5"},
                              {12, "1"}, {13, "1"}, {14, "0"}}
        << QStringList{QStringLiteral("group 131|rec 1|short 1 |long 130 1 ") + head
                           + QStringLiteral("0_(4)0_1") + digit.arg(10).arg(256)
                           + QStringLiteral("|long 130 1 (2)0_(2)4_2_(4)0_1_(4)0_(4)1_(4)1_")
                           + QStringLiteral("(4)2147483647_(4)-25_(4)0_4")
                           + digit.arg(100).arg(257) + digit.arg(10).arg(258)
                           + digit.arg(1).arg(259),
                       QStringLiteral("block 0,0,256,4")};
    const QString multi = QStringLiteral("(2)0_(2)4_2_(4)0_1_(4)0_(4)%1_(4)1_(4)2147483647_(4)%2_(4)0_");
    const QString counterDigits =
        QStringLiteral("3") + digit.arg(100).arg(256) + digit.arg(10).arg(257) + digit.arg(1).arg(258);
    // Each counter display record compares the count with the range ends 0 and 500. The two
    // records that also set variable 96 through 96 3 move the count to the other end.
    const QString counterDisplay =
        QStringLiteral("group 96|rec 1|short 6 (2)0_(2)4_(4)500|short 8 (2)0_(2)4_(4)0|long 130 1 ")
        + multi.arg(1).arg(0) + counterDigits
        + QStringLiteral("|rec 1|short 7 (2)0_(2)4_(4)500|long 130 1 ") + multi.arg(1).arg(0)
        + counterDigits + QStringLiteral("|rec 1|short 7 (2)0_(2)4_(4)0|long 130 1 ")
        + multi.arg(1).arg(0) + counterDigits
        + QStringLiteral("|rec 1|short 6 (2)0_(2)4_(4)0|long 96 3 (4)0|long 130 1 ")
        + multi.arg(0).arg(0) + counterDigits
        + QStringLiteral("|rec 1|short 8 (2)0_(2)4_(4)500|long 96 3 (4)500|long 130 1 ")
        + multi.arg(0).arg(500) + counterDigits;
    const QMap<int, QString> counterEntries{{2, "0"}, {3, "500"}, {4, "1"}, {5, "0"}, {6, "0"},
                                            {7, "0"}, {8, "0"}, {10, "0"}};
    QTest::newRow("counter 0..500, no buttons")
        << 1 << counterEntries
        << QStringList{QStringLiteral("group 129|rec 1|short 1 |long 96 3 (4)0"), counterDisplay,
                       QStringLiteral("block 0,0,256,3")};
    QMap<int, QString> reversed = counterEntries;
    reversed[2] = QStringLiteral("500");
    reversed[3] = QStringLiteral("0");
    // Swapping the range ends gives the same groups as the forward range.
    QTest::newRow("counter range backwards")
        << 1 << reversed
        << QStringList{QStringLiteral("group 129|rec 1|short 1 |long 96 3 (4)0"), counterDisplay,
                       QStringLiteral("block 0,0,256,3")};
    QMap<int, QString> buttons = counterEntries;
    buttons[2] = QStringLiteral("-1.15");
    buttons[3] = QStringLiteral("-1.15");
    buttons[4] = QStringLiteral("0.5");
    buttons[5] = QStringLiteral("2");
    buttons[7] = QStringLiteral("4");
    buttons[8] = QStringLiteral("2");
    buttons[10] = QStringLiteral("1");
    // With two decimals and a minus sign there are four digit places, taking positions 256..259.
    const QString neg = QStringLiteral("4_1_(3)0_(4)1_(4)10_(2)0_(2)256") + digit.arg(100).arg(257)
                      + digit.arg(10).arg(258) + digit.arg(1).arg(259);
    // Equal bounds of −1.15 come out as −115 and −116, a step of 0.5 becomes 50, and the two
    // buttons add a group 32 block of input records.
    QTest::newRow("counter equal negative bounds, decimals, buttons")
        << 1 << buttons
        << QStringList{QStringLiteral("group 129|rec 1|short 1 |long 96 3 (4)-115"),
                       QStringLiteral("group 32|rec 1|short 2 (4)4_(4)0|long 96 1 (4)50"
                                      "|rec 1|short 2 (4)1_(4)0|long 96 2 (4)50"),
                       QStringLiteral("group 96|rec 1|short 6 (2)0_(2)4_(4)-115|short 8 (2)0_(2)4_(4)-116|long 130 1 ")
                           + multi.arg(1).arg(0) + neg
                           + QStringLiteral("|rec 1|short 7 (2)0_(2)4_(4)-115|long 130 1 ")
                           + multi.arg(1).arg(0) + neg
                           + QStringLiteral("|rec 1|short 7 (2)0_(2)4_(4)-116|long 130 1 ")
                           + multi.arg(1).arg(0) + neg
                           + QStringLiteral("|rec 1|short 6 (2)0_(2)4_(4)-116|long 96 3 (4)-116|long 130 1 ")
                           + multi.arg(0).arg(-116) + neg
                           + QStringLiteral("|rec 1|short 8 (2)0_(2)4_(4)-115|long 96 3 (4)-115|long 130 1 ")
                           + multi.arg(0).arg(-115) + neg,
                       QStringLiteral("block 0,0,256,4")};
    QTest::newRow("stopwatch from 1500 minutes, no buttons")
        << 2
        << QMap<int, QString>{{2, "0"}, {3, "0"}, {4, "0"}, {5, "0"}, {8, "1"}, {9, "1500"},
                              {10, "30"}, {11, "1"}, {12, "0-D,0-H,0-M,1-S"}, {13, "0"}, {14, "1"}}
        // The seconds unit alone: 90 030 s in 24·24·60·60 seconds, shown in two digits.
        << QStringList{QStringLiteral("group 129|rec 1|short 1 |long 64 1 1_1_3_(4)90030000"),
                       QStringLiteral("group 64|rec 2|short 1 |long 130 1 ")
                           + QStringLiteral("(2)0_(2)4_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)0_(4)0_4")
                           + QStringLiteral("_0_(3)0_(4)1000_(4)2073600_(2)0_(2)256")
                           + QStringLiteral("_2_(3)0_(4)10_(4)10_(2)0_(2)256")
                           + QStringLiteral("_0_(3)0_(4)1000_(4)2073600_(2)0_(2)257")
                           + QStringLiteral("_2_(3)0_(4)1_(4)10_(2)0_(2)257"),
                       QStringLiteral("block 0,0,256,2")};
    // An initial time of 2 000 000 000 is held at 2147483646, and with no unit shown there is no
    // digit, so the block count is 0.
    QTest::newRow("stopwatch initial time clamped")
        << 2
        << QMap<int, QString>{{3, "0"}, {4, "0"}, {5, "0"}, {8, "1"}, {9, "2000000000"}, {10, "0"},
                              {12, "0-D,0-H,0-M,0-S"}}
        << QStringList{QStringLiteral("group 129|rec 1|short 1 |long 64 1 1_0_3_(4)2147483646"),
                       QStringLiteral("group 64|rec 2|short 1 |long 130 1 ")
                           + QStringLiteral("(2)0_(2)4_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)0_(4)0_0"),
                       QStringLiteral("block 0,0,256,0")};
    const QString pair = QStringLiteral("(2)32774_(2)12816");
    const QString sep = QStringLiteral("-K)d(V-");
    // Fields within a level are joined with sep, and levels with the second separator. Each level
    // gives a record comparing the register pair with its value.
    QTest::newRow("modbus slave, byte order 3, levels")
        << 5
        << QMap<int, QString>{{2, "0"}, {3, "0"}, {4, "0"}, {5, "0"}, {6, "3"}, {7, "3"}, {8, "0"},
                              {9, "2"},
                              {10, "1" + sep + "10" + sep + "0" + sep + "20" + sep + "ok" + "-K)S(V-"
                                       + "1" + sep + "30" + sep + "1" + sep + "30" + sep + "hot"}}
        << QStringList{QStringLiteral("group 129|rec 1|short 1 |long 134 1 (4)9600|long 134 2 1"
                                      "|long 134 3 (2)50"),
                       QStringLiteral("group 134|rec 1|short 1 |long 130 1 ") + pair
                           + QStringLiteral("_2_(4)0_1_(4)0_(4)1_(4)1_(4)2147483647_(4)0_(4)0_1")
                           + digit.arg(1).arg(256)
                           + QStringLiteral("|rec 1|short 8 ") + pair + QStringLiteral("_(4)10|short 6 ")
                           + pair + QStringLiteral("_(4)20|long 130 1 ") + pair
                           + QStringLiteral("_2_(4)0_1_(4)0_(4)0_(4)1_(4)2147483647_(4)0_(4)0_1_0_(3)0_(4)1_(4)2147483647_(2)0_(2)257")
                           + QStringLiteral("|rec 1|short 7 ") + pair + QStringLiteral("_(4)10|long 130 1 ")
                           + pair
                           + QStringLiteral("_2_(4)0_1_(4)0_(4)0_(4)1_(4)2147483647_(4)0_(4)0_1_0_(3)0_(4)1_(4)2147483647_(2)0_(2)257")
                           + QStringLiteral("|rec 1|short 7 ") + pair + QStringLiteral("_(4)30|long 130 1 ")
                           + pair
                           + QStringLiteral("_2_(4)0_1_(4)0_(4)0_(4)1_(4)2147483647_(4)1_(4)0_1_0_(3)0_(4)1_(4)2147483647_(2)0_(2)257"),
                       QStringLiteral("block 0,0,256,2")};
}

void TestFunctionRecords::sensorKinds()
{
    QFETCH(int, kind);
    QFETCH(Entries, entries);
    QFETCH(QStringList, expected);
    // screenWith hands the item to an area, and the screen's unique_ptr frees the whole tree.
    std::unique_ptr<KAVScreen> s(screenWith({sensor(kind, entries)}));
    const QVector<CountRec> blocks = blocksOf(s.get());
    // Exactly one sensor means exactly one block; its groups come first and its place line last.
    QCOMPARE(blocks.size(), 1);
    QStringList groups;
    for (const auto &g : blocks.first().groups)
        groups << groupText(g);
    groups << QStringLiteral("block %1,%2,%3,%4")
                  .arg(blocks.first().a).arg(blocks.first().b).arg(blocks.first().c)
                  .arg(blocks.first().d);
    QCOMPARE(groups, expected);
}

void TestFunctionRecords::treeDumps_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("warning");
    QTest::newRow("thermo-hygrometer") << "thermo.txt" << 0
        << QMap<int, QString>{{0, "2"}, {3, "0"}, {4, "1"}, {5, "1"}, {10, "-0.5"}, {11, "0"},
                              {12, "1"}, {13, "0"}, {14, "1"}}
        << QStringLiteral("2,30,1-2,0");
    QTest::newRow("counter") << "counter.txt" << 1
        << QMap<int, QString>{{2, "-5"}, {3, "20"}, {4, "1"}, {5, "1"}, {6, "2"}, {7, "0"},
                              {8, "0"}, {10, "0"}}
        << QStringLiteral("0,30,1");
    QTest::newRow("stopwatch") << "stopwatch.txt" << 2
        << QMap<int, QString>{{2, "0"}, {3, "1"}, {4, "0"}, {5, "3"}, {8, "0"}, {11, "1"},
                              {12, "0-D,0-H,1-M,1-S"}, {13, "1"}, {14, "0"}}
        << QString();
    QTest::newRow("modbus slave") << "modbusslave.txt" << 5
        << QMap<int, QString>{{2, "2"}, {3, "1"}, {4, "0.5"}, {5, "1"}, {6, "1"}, {7, "0"},
                              {8, "1"}, {9, "0"}}
        << QString();
    QTest::newRow("modbus master") << "modbus.txt" << 3
        << QMap<int, QString>{{2, "1"}, {3, "1"}, {4, "1"}, {5, "40000"}, {6, "1"}, {7, "2.5"},
                              {9, "1"}, {10, "0"}}
        << QString();
    {
        // c joins the fields of one eight-in-one class and d joins the fields of one level.
        const QString c = QStringLiteral("-K)C(V-");
        const QString d = QStringLiteral("-K)d(V-");
        auto cls = [&c](const QString &code, const QString &reading, const QString &selfType,
                        const QString &levels) {
            return QStringList{code, "1", "v", "red", reading, selfType, levels}.join(c);
        };
        QTest::newRow("eight-in-one") << "eightinone.txt" << 4
            << QMap<int, QString>{
                   {0, "2"},
                   {1, cls("0", "1,1,3,20002,0,-0.5,2,1,C,1", "0", QString())},
                   {2, cls("1", "0,0,1,20010,1,0,1,0,%,0", "2",
                           QStringList{"1", "0", "0", "10", "low"}.join(d) + "-K)S(V-"
                               + QStringList{"1", "10", "1", "10", "ten"}.join(d))},
                   {3, cls("2", "2,0,3,20000,0,0,0.05,0,ug,0", "1",
                           QStringList{"0", "5", "1", "8", "mid"}.join(d))}}
            << QString();
    }
    // Kind −1 builds a counter and adds screen input and power-on texts with out-of-range parts;
    // the warning text also carries such parts.
    QTest::newRow("hostile texts") << "hostile.txt" << -1
        << QMap<int, QString>{{3, "9"}, {5, "0"}, {6, "0"}, {7, "0"}}
        << QStringLiteral("0,30,1_(5)7;2,5,(9)1;4,7");
}

void TestFunctionRecords::treeDumps()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(Entries, entries);
    QFETCH(QString, warning);
    std::unique_ptr<KAVScreen> s(screen(128, 64, 2, 7));
    KAVProgram *p = program(s.get());
    // A negative kind still builds a counter item; the value only selects the extra screen setup
    // below.
    KAVInfo *info = sensor(kind < 0 ? 1 : kind, entries, warning);
    if (kind < 0) {
        s->extIOMap.insert(QStringLiteral("1"), QStringLiteral("4-3_(5)9"));
        s->extIOMap.insert(QStringLiteral("2"), QStringLiteral("1_5"));
        s->extIOText = QStringLiteral("1-9");
    }
    add(area(p, 11, QRect(0, 0, 128, 32)), info);
    bool ok = false;
    // The image comes from the full generator, and the peer must accept it before its tree is
    // compared line by line with the file.
    const QString tree = peerTree(generateOnce(s.get()), &ok);
    QVERIFY(ok);
    QCOMPARE(tree, expectedTree(file));
    // The refused entries are counted before the tree writer drops them.
    QCOMPARE(FunctionRecords::invalidEntries(blocksOf(s.get())), kind < 0 ? 4 : 0);
}

// Checks how blocks are placed and numbered across programs and slots.
void TestFunctionRecords::runningNumbers()
{
    // Two programs; the second has slot 0 empty and sensors in slots 1 and 3.
    std::unique_ptr<KAVScreen> s(screen(128, 64, 2, 7));
    KAVProgram *first = program(s.get());
    add(area(first, 11, QRect(0, 0, 64, 16)), sensor(1));
    add(area(first, 0, QRect(64, 0, 64, 16)), caption(QStringLiteral("x")));
    add(area(first, 11, QRect(0, 16, 64, 16)), sensor(0));
    KAVProgram *skipped = program(s.get());
    // A program that is not selected adds no block, and the later program is counted as program 1.
    skipped->Selected = false;
    add(area(skipped, 11, QRect(0, 0, 64, 16)), sensor(1));
    KAVProgram *second = program(s.get());
    for (int slot = 0; slot < 5; ++slot)
        area(second, slot == 2 ? 0 : 11, QRect(0, 12 * slot, 64, 12));
    second->deleteRect(0);
    add(second->rect(1), sensor(2));
    add(second->rect(3), sensor(1));
    // slot 2 is a caption area; the sensor area in slot 4 has no item and gets nothing

    const QVector<CountRec> blocks = blocksOf(s.get());
    // Four sensors in the two selected programs give four blocks, in program-then-slot order.
    QCOMPARE(blocks.size(), 4);
    const QVector<QPair<int, int>> places{{0, 0}, {0, 2}, {1, 1}, {1, 3}};
    int next = FunctionRecords::kFirstPosition;
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(qMakePair(blocks.at(i).a, blocks.at(i).b), places.at(i));
        // Positions run on without gaps: each block starts at the previous start plus its count,
        // beginning at kFirstPosition.
        QCOMPARE(blocks.at(i).c, next);
        QVERIFY(blocks.at(i).d > 0);
        next += blocks.at(i).d;
    }
    // sensorBlock finds a block by program and slot and returns null where no sensor sits.
    QCOMPARE(FunctionRecords::sensorBlock(blocks, 1, 3), &blocks.at(3));
    QVERIFY(!FunctionRecords::sensorBlock(blocks, 1, 0));
    // Counter variables 96 and 97; the stopwatch 64.
    QCOMPARE(blocks.at(0).groups.last().kind, 96);
    QCOMPARE(blocks.at(2).groups.last().kind, 64);
    QCOMPARE(blocks.at(3).groups.last().kind, 97);
}

void TestFunctionRecords::requestChain()
{
    // Eight-in-one classes on slaves 3, 1 and 3 again plus an unshown class, then a
    // Modbus master on slave 1.
    const QString sep = KAVResource::instance()->sensorClassSeparator();
    // Each class has seven fields joined with the class separator. The first field is always "0",
    // and the second says whether the class is shown.
    auto cls = [&sep](const QString &shown, const QString &reading, const QString &selfType) {
        return QStringList{"0", shown, "T", "red", reading, selfType, QString()}.join(sep);
    };
    KAVInfo *eight = item(KAVInfo::Sensor);
    eight->setSensorType(4);
    QVERIFY(eight->setSensorPara(joinEntries(
        {"2", cls("1", "1,1,3,20000,0,0.5,2,1,C,1", "0"),
         cls("1", "2,0,1,20010,1,0,1,0,%,0", "0"), cls("1", "0,0,3,20004,1,0,0.05,0,x,0", "0"),
         cls("0", "0,0,9,5,0,0,1,0,y,0", "0"), cls("0", "0,0,8,5,0,0,1,0,y,0", "0"),
         cls("0", "0,0,7,5,0,0,1,0,y,0", "0")})));
    // A Modbus master with slave 1 at register 7; it is read with one register, as the request
    // below shows.
    KAVInfo *master = sensor(3, {{4, "0"}, {5, "7"}});
    std::unique_ptr<KAVScreen> s(screenWith({eight, master}));
    // Three requests: one covers slave 1's class and the master's register, one covers both shown
    // slave-3 classes, and one covers the master's register 7.
    QCOMPARE(FunctionRecords::modbusRequestCount(s.get()), 3);

    const QVector<CountRec> blocks = blocksOf(s.get());
    QCOMPARE(blocks.size(), 2);
    QStringList chain;
    QStringList requests;
    for (const CountRec &b : blocks)
        for (const auto &g : b.groups)
            if (g.kind == 133)
                for (const auto &r : g.records)
                    for (const auto &l : r.longEntries) {
                        // 133 3 holds the wait and the next record, and 133 2 holds the request
                        // bytes.
                        if (l.first == 133 && l.second == 3)
                            chain << QStringLiteral("%1>%2").arg(r.number).arg(l.text);
                        if (l.first == 133 && l.second == 2)
                            requests << l.text;
                    }
    // Intervals: slave 1 one second; slave 3 the smaller of 2 s and 50 ms, raised to 100 ms.
    QCOMPARE(chain, (QStringList{"256>(4)1000_(2)257", "257>(4)100_(2)258", "258>(4)1000_(2)256"}));
    // Slave 1 first: one register at 20010 (count 2); slave 3 from 20000 to 20004 + 2.
    QCOMPARE(requests.at(0), QStringLiteral("(2)8_1_3_(2)20010_(2)2_")
                                 + RecordTemplate::modbusCrcText({1, 3, 0x4E, 0x2A, 0, 2}));
    QCOMPARE(requests.at(1), QStringLiteral("(2)8_3_3_(2)20000_(2)6_")
                                 + RecordTemplate::modbusCrcText({3, 3, 0x4E, 0x20, 0, 6}));
    QCOMPARE(requests.at(2), QStringLiteral("(2)8_1_3_(2)7_(2)1_")
                                 + RecordTemplate::modbusCrcText({1, 3, 0, 7, 0, 1}));
    // The first request of the run also sets up the bus.
    QCOMPARE(blocks.at(0).groups.first().kind, 129);
    QCOMPARE(blocks.at(1).groups.first().kind, 133);
}

void TestFunctionRecords::variableLimits()
{
    // 34 counter areas over five programs: the 34th (variable 129) gets no block.
    std::unique_ptr<KAVScreen> s(screen(128, 64, 2, 7));
    for (int n = 0; n < 34; ++n) {
        // A new program starts every eighth counter, so 34 counters need five programs.
        KAVProgram *p = n % 8 == 0 ? program(s.get()) : s->programs.last();
        add(area(p, 11, QRect(0, 0, 32, 16)), sensor(1, {{3, "9"}}));
    }
    bool cut = false;
    QVector<CountRec> blocks = blocksOf(s.get(), &cut);
    QCOMPARE(blocks.size(), 33);
    QVERIFY(cut);
    // The last block kept holds kLastCounter, and the 34th counter is the one left out.
    QCOMPARE(blocks.last().groups.last().kind, FunctionRecords::kLastCounter);
    bool reported = false;
    bool ok = false;
    const QByteArray image = generateOnce(s.get(), &reported);
    QVERIFY(reported);
    // Even a cut image must still be readable by the peer.
    peerTree(image, &ok);
    QVERIFY(ok);

    // 33 stopwatches: the 33rd would take 96, the first counter's number.
    std::unique_ptr<KAVScreen> t(screen(128, 64, 2, 7));
    for (int n = 0; n < 33; ++n) {
        KAVProgram *p = n % 8 == 0 ? program(t.get()) : t->programs.last();
        add(area(p, 11, QRect(0, 0, 32, 16)), sensor(2));
    }
    blocks = blocksOf(t.get(), &cut);
    // The 33rd stopwatch is left out and kLastStopwatch is the last number used.
    QCOMPARE(blocks.size(), 32);
    QVERIFY(cut);
    QCOMPARE(blocks.last().groups.last().kind, FunctionRecords::kLastStopwatch);
}

void TestFunctionRecords::everyKind()
{
    std::unique_ptr<KAVScreen> s(screen(128, 96, 2, 7));
    s->extIOMap.insert(QStringLiteral("0"), QStringLiteral("1-2_3"));
    s->extIOText = QStringLiteral("2-0");
    KAVProgram *p = program(s.get());
    // Each of the six sensor kinds gets a full-width 16-tall area in one program.
    for (int kind = 0; kind < 6; ++kind)
        add(area(p, 11, QRect(0, 16 * kind, 128, 16)), sensor(kind));
    const QVector<CountRec> blocks = blocksOf(s.get());
    // Two screen blocks (inputs, then power-on) come before the six sensor blocks. The loop
    // therefore starts at 2 and expects slot i − 2.
    QCOMPARE(blocks.size(), 8);
    int next = FunctionRecords::kFirstPosition;
    for (int i = 2; i < blocks.size(); ++i) {
        QCOMPARE(blocks.at(i).b, i - 2);
        QCOMPARE(blocks.at(i).c, next);
        next += blocks.at(i).d;
    }
    // Default entries of every kind are all accepted.
    QCOMPARE(FunctionRecords::invalidEntries(blocks), 0);
    bool ok = false;
    const QString tree = peerTree(generateOnce(s.get()), &ok);
    QVERIFY(ok);
    // The master (slave 1) and the eight-in-one's shown default class (slave 20): two
    // requests, 256 then 257, which chains back; the bus set-up names 256 once more.
    QCOMPARE(tree.count(QStringLiteral("long 133 3 (4)1000_(2)257")), 1);
    // "256" appears twice: once as the target of 257's chain entry and once in the bus set-up.
    QCOMPARE(tree.count(QStringLiteral("long 133 3 (4)1000_(2)256")), 2);
    QCOMPARE(tree.count(QStringLiteral("request slave=")), 3);
    QVERIFY(!tree.contains(QStringLiteral(" bad")));
    // When the environment variable names a file, the tree is written there for inspection. An
    // unwritable path is skipped without failing the test.
    const QByteArray dump = qgetenv("SORVANE_RECORD_DUMP");
    if (!dump.isEmpty()) {
        QFile out(QString::fromLocal8Bit(dump));
        if (out.open(QIODevice::WriteOnly))
            out.write(tree.toUtf8());
    }
}

QTEST_MAIN(TestFunctionRecords)
#include "tst_functionrecords.moc"
