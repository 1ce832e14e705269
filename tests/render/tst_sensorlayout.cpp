/*
 * Lays out sensor items of six kinds with LEDImageDrawer::calculateLayout and checks each result
 * against a separate peer script. cases() builds the scenarios from entry-list helpers joined with
 * the resource's separators, and makeItem turns each Case into a fresh KAVInfo. againstPeer writes
 * every piece as one text line, gathers the QFontMetrics advances the peer needs, sends all
 * requests as one JSON array and compares the peer's blocks in order. The remaining slots check
 * piece texts and codes by value, the one-per-line fallback of eight-in-one items and the padding
 * of short entry lists.
 */
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>

#include "model/KAVInfo.h"
#include "model/KAVResource.h"
#include "model/KAVSensorPara.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

// The sensor layout of every kind against an independent peer (tests/peers/sensor_layout.py)
// that gets the class list, the item's alignment, line flag and colour, and the advances and
// line height QFontMetrics measures; plus the edge cases stated by value.

namespace {

// Picks the first built-in font whose family contains "hei", ignoring case, else the first
// built-in font; with none registered value(0) yields an empty name, which initTestCase rejects.
QString hei()
{
    for (const QString &f : testsupport::registerBuiltInFonts()) {
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    }
    return testsupport::registerBuiltInFonts().value(0);
}

// Separator between the entries of a sensor parameter list; makeItem joins a Case's entries with
// it.
QString sep()
{
    return KAVResource::instance()->sensorParaSeparator();
}

// Separator between the fields inside one eight-in-one reading; eight() splits and rejoins
// readings with it, and againstPeer splits entries with it so that every field gets measured.
QString classSep()
{
    return KAVResource::instance()->sensorClassSeparator();
}

// Self-defined texts: entries of five parts, the fifth is shown.
QString selfTexts(const QStringList &fifths)
{
    // Each entry puts the fixed parts "1", "0", "0", "10" before the shown text and joins the five
    // with the string separator; the entries are then joined with the list separator, so {"on",
    // "off"} gives two entries.
    const KAVResource *r = KAVResource::instance();
    QStringList entries;
    for (const QString &t : fifths)
        entries << QStringList{"1", "0", "0", "10", t}.join(r->sensorSelfDefinedStringSeparator());
    return entries.join(r->sensorSelfDefinedSeparator());
}

// One layout scenario: kind selects the sensor type, entries the parameter list (empty keeps what
// setSensorType leaves), area the layout size before margins, and send the flag given to the
// LEDImageDrawer constructor.
struct Case
{
    QString name;
    int kind = 0;
    QStringList entries;
    int align = 0;
    bool twoLines = false;
    QSize area = QSize(160, 40);
    bool send = false;
    int selfType = -1; // -1: as the entries give it
    int fontSize = 16;
    int margin = 0;
};

// A refused entry list only warns, so the case still lays out and its pieces still meet the peer
// comparison. selfType is set after the entries so that an override replaces the type they carry.
// Font family, size and colour are fixed so the peer can be handed the same metrics and colour.
std::unique_ptr<KAVInfo> makeItem(const Case &c)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::Sensor, renderfixtures::kLanguage);
    item->setSensorType(c.kind);
    if (!c.entries.isEmpty() && !item->setSensorPara(c.entries.join(sep())))
        qWarning("entries refused: %s", qPrintable(c.name));
    if (c.selfType >= 0)
        item->setSelfDefinedType(c.selfType);
    item->setFontFamily(hei());
    item->setFontSize(c.fontSize);
    item->setColor(QStringLiteral("#00ff00"));
    item->setXAlign(c.align);
    item->setTimerMultiLine(c.twoLines);
    return item;
}

// Fifteen entries: shown at index 0, arrangement at 9, the temperature and humidity corrections at
// 10 and 11 and the sign flag at 14; the other fields are fixed names, colours and units.
QStringList thermo(const QString &shown, int arrangement, const QString &tCorrection = "0",
                   const QString &hCorrection = "0", const QString &sign = "0")
{
    return {shown, "T:", "#ff0000", "0", "1", "1", "H:", "#0000ff", "%RH",
            QString::number(arrangement), tCorrection, hCorrection, "1", "0", sign};
}

// Thirteen entries: a and b at 2 and 3, decimals at 8, unit at 9 and start at 10.
QStringList counter(const QString &a, const QString &b, const QString &start, const QString &decimals,
                    const QString &unit)
{
    return {"N:", "#00ff00", a, b, "1", "1", "2", "3", decimals, unit, start, "0", "4"};
}

// Twelve entries: digits at 2, decimals at 3, unit "kg" at 8, offset at 9, the self-defined type
// at 10 and its texts at 11; the short-list cases cut it to nine.
QStringList modbus(const QString &offset, const QString &digits, const QString &decimals,
                   const QString &selfType, const QString &texts)
{
    return {"M:", "#00ff00", digits, decimals, "0", "0", "0", "1", "kg", offset, selfType, texts};
}

// Eleven entries: value at 4, sign at 5, spaces at 8, self-defined type at 9 and texts at 10.
QStringList slave(const QString &value, const QString &sign, const QString &spaces,
                  const QString &selfType, const QString &texts)
{
    return {"S:", "V", "2", "1", value, sign, "0", "0", spaces, selfType, texts};
}

// Eight-in-one with entry 0 perLine and the first shownCount readings shown; reading 1
// carries self-defined texts of display type selfType.
QStringList eight(const QString &perLine, int shownCount, int selfType = 0)
{
    // Relies on the default list having at least four entries and each reading splitting into at
    // least seven fields. Entry 0 is replaced by the raw perLine text, so "0", "-4" and "x" reach
    // the layout unchanged.
    QStringList e = KAVSensorPara::defaultEntries(KAVSensorPara::EightInOne);
    e[0] = perLine;
    for (int i = 1; i < e.size(); ++i) {
        QStringList f = e.at(i).split(classSep());
        // Readings 1 to shownCount get "1" in field 1 and the rest "0"; shownCount 0 hides every
        // reading.
        f[1] = i <= shownCount ? "1" : "0";
        // The reading at index 2 gets the display type and two self-defined texts, and the one at
        // index 3 a fixed comma-separated field 4, so the peer has comma parts to measure.
        if (i == 2) {
            f[5] = QString::number(selfType);
            f[6] = selfTexts({"dry", "humid"});
        }
        if (i == 3)
            f[4] = "2,1,20,2,-30.25,0,1,1,ug,1";
        e[i] = f.join(classSep());
    }
    return e;
}

QList<Case> cases()
{
    QList<Case> all;
    // Each case starts from Case's defaults; tune, when given, changes fields after name, kind and
    // entries are set. The order of add calls is the order the peer's answers must follow.
    auto add = [&](const QString &name, int kind, const QStringList &entries,
                   const std::function<void(Case &)> &tune = {}) {
        Case c;
        c.name = name;
        c.kind = kind;
        c.entries = entries;
        if (tune)
            tune(c);
        all << c;
    };
    // Thermo-hygrometer.
    add("celsius 2 digits 1 decimal", 0, thermo("0", 0));
    add("correction -30 with sign", 0, thermo("0", 0, "-30", "0", "1"));
    add("humidity -80 shows 0", 0, thermo("1", 0, "0", "-80"));
    add("fahrenheit, fraction correction", 0,
        QStringList{"0", "", "#ff0000", "1", "2", "2", "", "", "", "0", "0.35", "0", "1", "1", "1"});
    // Four arrangements by three alignments give twelve cases sharing the same corrections and
    // sign.
    for (int arrangement = 0; arrangement < 4; ++arrangement) {
        for (int align = 0; align < 3; ++align) {
            add(QStringLiteral("both rows, arrangement %1 align %2").arg(arrangement).arg(align), 0,
                thermo("2", arrangement, "1.5", "-3", "1"), [align](Case &c) { c.align = align; });
        }
    }
    // A 40 by 8 area checks the layout where both rows overflow the area.
    add("both rows wider than the area", 0, thermo("2", 2), [](Case &c) { c.area = QSize(40, 8); });
    // Counter.
    add("counter sign mode 0", 1, counter("0", "999", "0", "0", ""));
    add("counter sign mode 1", 1, counter("200", "-50", "1", "2", "pcs"));
    add("counter sign mode 2", 1, counter("-50", "200", "0", "1", "pcs"));
    add("counter two lines centred", 1, counter("0", "12345", "1", "0", "m"),
        [](Case &c) { c.twoLines = true; c.align = 1; });
    add("counter with a margin", 1, counter("0", "99", "1", "1", "m"), [](Case &c) {
        c.margin = 3;
        c.align = 2;
        c.twoLines = true;
    });
    // mid(0, 11) keeps eleven of the thirteen entries, so the layout must cope with the last two
    // missing.
    add("counter short list", 1, counter("0", "99", "0", "0", "").mid(0, 11));
    // Stopwatch.
    add("stopwatch default units", 2, {});
    add("stopwatch default units two lines right", 2, {}, [](Case &c) {
        c.twoLines = true;
        c.align = 2;
        c.area = QSize(200, 50);
    });
    {
        // Starts from the stopwatch defaults and changes only the fields named, with an empty name
        // in entry 0.
        QStringList e = KAVSensorPara::defaultEntries(KAVSensorPara::Stopwatch);
        e[0] = "";
        e[2] = "2";
        e[8] = "1";
        e[9] = "3";
        e[10] = "7";
        add("stopwatch without name, fraction, start", 2, e, [](Case &c) { c.twoLines = true; });
    }
    // Modbus.
    add("modbus display 0", 3, modbus("1.25", "2", "2", "0", ""));
    add("modbus display 1", 3, modbus("1.25", "2", "2", "1", selfTexts({"on", "off"})),
        [](Case &c) { c.twoLines = true; });
    // An empty first self-defined text with display type 2, laid out once in preview and once in
    // send mode.
    add("modbus display 2", 3, modbus("0", "1", "0", "2", selfTexts({"", "off", "running"})));
    add("modbus display 2 send", 3, modbus("0", "1", "0", "2", selfTexts({"", "off", "running"})),
        [](Case &c) { c.send = true; c.twoLines = true; });
    add("modbus below -25", 3, modbus("-100.5", "2", "1", "0", ""));
    // Nine of twelve entries; shortListsAreRepaired checks that the same list grows back to
    // twelve.
    add("modbus short list", 3, modbus("3", "0", "0", "0", "").mid(0, 9));
    // Eight-in-one.
    add("eight five readings two per line", 4, eight("2", 5), [](Case &c) { c.area = QSize(400, 120); });
    add("eight centred, self-defined below", 4, eight("2", 3, 2), [](Case &c) {
        c.area = QSize(400, 120);
        c.align = 1;
    });
    add("eight self-defined beside the name", 4, eight("3", 4, 1), [](Case &c) { c.align = 2; });
    // Per-line values 0, -4 and x are the ones readingsPerLineOfNothingIsOne checks for one
    // reading per line.
    add("eight per line 0", 4, eight("0", 3));
    add("eight per line negative", 4, eight("-4", 3));
    add("eight per line not a number", 4, eight("x", 3), [](Case &c) { c.send = true; });
    add("eight nothing shown", 4, eight("2", 0));
    // Modbus slave.
    add("slave sign and spaces", 5, slave("-30.5", "1", "1", "0", ""));
    add("slave plus sign zeros two lines", 5, slave("3", "1", "0", "0", ""),
        [](Case &c) { c.twoLines = true; c.align = 1; });
    add("slave self-defined preview", 5, slave("3", "0", "0", "2", selfTexts({"low", "", "high"})));
    add("slave self-defined send", 5, slave("3", "0", "0", "2", selfTexts({"low", "", "high"})),
        [](Case &c) { c.send = true; });
    add("slave self-defined only", 5, slave("3", "0", "0", "1", selfTexts({"high"})),
        [](Case &c) { c.twoLines = true; });
    return all;
}

QString pieceLine(const LEDTextPiece &p)
{
    // One line per piece, text|code|x,y,w,h|colour; the peer must print the same format for the
    // blocks to compare equal.
    return QStringLiteral("%1|%2|%3,%4,%5,%6|%7")
        .arg(p.text)
        .arg(p.pieceCode)
        .arg(p.rect.x())
        .arg(p.rect.y())
        .arg(p.rect.width())
        .arg(p.rect.height())
        .arg(p.colour);
}

} // namespace

class SensorLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    // Every case depends on this family; an empty name means no built-in font was registered.
    void initTestCase() { QVERIFY(!hei().isEmpty()); }

    void againstPeer()
    {
        const QList<Case> all = cases();
        QJsonArray requests;
        QStringList ours;
        for (const Case &c : all) {
            // Each case gets a new item and drawer, so nothing carries over between cases.
            auto item = makeItem(c);
            LEDImageDrawer drawer(c.send);
            const QSize size =
                drawer.calculateLayout(item.get(), c.area.width(), c.area.height(), c.margin);
            QStringList lines{c.name};
            for (const LEDTextPiece &p : qAsConst(drawer.sensorPieces)) {
                lines << pieceLine(p);
                // Every piece must use the drawer's text font, because the peer is given metrics
                // from that one font alone.
                QVERIFY2(p.font == drawer.textFont, qPrintable(c.name));
            }
            // The block ends with the layout's returned size and the drawer's content size.
            lines << QStringLiteral("size %1 %2 content %3 %4")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(drawer.contentWidth())
                         .arg(drawer.contentHeight());
            ours << lines.join(QLatin1Char('\n'));

            const QFontMetrics m(drawer.textFont);
            QJsonObject adv;
            // Entries are read back from the item, so the defaults and repairs it applied are what
            // gets measured.
            const QStringList entries = item->sensorClassList();
            // Single-character advances: every character of the entries plus digits, signs, space,
            // the two degree signs and the timer unit captions; a repeated character overwrites
            // its key with the same value.
            QString chars = entries.join(QString()) + QStringLiteral("0123456789.-+ ℃℉");
            for (const LEDTimerUnit &u : qAsConst(drawer.timerUnits))
                chars += u.caption;
            for (const QChar ch : qAsConst(chars))
                adv.insert(QString(ch), m.horizontalAdvance(ch));
            // Whole texts: every entry and every part of it, as the peer may measure them.
            QJsonObject texts;
            const KAVResource *r = KAVResource::instance();
            QStringList pieces;
            // Each entry is cut at the field separator, each field at commas and at both
            // self-defined separators, so every substring the layout might draw has a measured
            // width.
            for (const QString &e : entries) {
                for (const QString &f : e.split(classSep())) {
                    pieces << f << f.split(QLatin1Char(','));
                    for (const QString &s : f.split(r->sensorSelfDefinedSeparator()))
                        pieces << s.split(r->sensorSelfDefinedStringSeparator());
                }
            }
            // entries.value(8) is empty when there are fewer than nine entries; each unit is also
            // measured with a leading space and with a leading minus sign.
            for (const QString &unit : {QStringLiteral("℃"), QStringLiteral("℉"), entries.value(8)})
                pieces << unit << QStringLiteral(" ") + unit << QStringLiteral("-") + unit;
            for (const LEDTimerUnit &u : qAsConst(drawer.timerUnits))
                pieces << u.caption;
            for (const QString &t : qAsConst(pieces))
                texts.insert(t, m.horizontalAdvance(t));
            // A case with no entries sends the item's own list, so the peer lays out the same
            // parameters. The area sent is the area less the margin on each side: margin 3 on 160
            // by 40 gives 154 by 34.
            requests.append(QJsonObject{{"name", c.name},
                                        {"kind", c.kind},
                                        {"entries", QJsonArray::fromStringList(c.entries.isEmpty()
                                                                                   ? entries
                                                                                   : c.entries)},
                                        {"colour", item->color()},
                                        {"align", c.align},
                                        {"two_lines", c.twoLines},
                                        {"self_type", item->selfDefinedType()},
                                        {"area", QJsonArray{c.area.width() - 2 * c.margin,
                                                            c.area.height() - 2 * c.margin}},
                                        {"send", c.send},
                                        {"lh", m.height()},
                                        {"adv", adv},
                                        {"texts", texts}});
        }
        bool ok = false;
        // runPeer feeds the JSON to the peer and returns its output; on failure that output
        // becomes the failure message.
        const QByteArray out = testsupport::runPeer(QStringLiteral("sensor_layout.py"), {},
                                                    QJsonDocument(requests).toJson(), &ok);
        QVERIFY2(ok, out.constData());
        // The peer separates cases with blank lines. Each block is trimmed before comparison
        // because ours carry no surrounding whitespace, and the i-th block must match the i-th
        // case.
        const QStringList peer = QString::fromUtf8(out).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
        QCOMPARE(peer.size(), all.size());
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(ours.at(i), peer.at(i).trimmed());
    }

    // The Part's own examples, by value.
    void edgeCases_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("expected"); // text:kind of every piece
        // In these rows digits carry code 1, names, units and the decimal point code 0, and the
        // sign code 2.
        QTest::newRow("celsius 25.0") << thermo("0", 0) << "T::0 2:1 5:1 .:0 0:1 ℃:0";
        QTest::newRow("correction -30 with sign") << thermo("0", 0, "-30", "0", "1")
                                                  << "T::0 -:2 0:1 5:1 .:0 0:1 ℃:0";
        // Humidity 0 corrected by -80 gives two zero digits rather than a negative value.
        QTest::newRow("humidity -80") << thermo("1", 0, "0", "-80") << "H::0 0:1 0:1 %RH:0";
        // Arrangement 3 with a humidity correction still yields only the temperature pieces.
        QTest::newRow("temperature only") << thermo("0", 3, "0", "12") << "T::0 2:1 5:1 .:0 0:1 ℃:0";
        QTest::newRow("arrangement 3")
            << thermo("2", 3) << "T::0 2:1 5:1 .:0 0:1 ℃:0 H::0 5:1 0:1 %RH:0";
    }
    void edgeCases()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, expected);
        // Uses the default Case: kind 0, left alignment and a preview drawer.
        Case c;
        c.entries = entries;
        auto item = makeItem(c);
        LEDImageDrawer drawer(false);
        drawer.calculateLayout(item.get(), 160, 40, 0);
        QStringList got;
        for (const LEDTextPiece &p : qAsConst(drawer.sensorPieces))
            got << p.text + QLatin1Char(':') + QString::number(p.pieceCode);
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
        // In this row the temperature's six pieces come first, so index 6 is the humidity name and
        // the last piece is its unit.
        if (QTest::currentDataTag() == QLatin1String("arrangement 3")) {
            // Humidity stands at the left, the temperature after it and the advance of "0".
            const QFontMetrics m(drawer.textFont);
            const LEDTextPiece &firstH = drawer.sensorPieces.at(6);
            const LEDTextPiece &firstT = drawer.sensorPieces.at(0);
            const LEDTextPiece &lastH = drawer.sensorPieces.last();
            QVERIFY(firstH.rect.x() < firstT.rect.x());
            // The humidity unit plus one digit's advance must end at or before the temperature's
            // left edge, with one pixel allowed.
            QVERIFY(lastH.rect.x() + lastH.rect.width() + m.horizontalAdvance('0') <= firstT.rect.x() + 1);
        }
    }

    // Eight-in-one readings per line of 0, negative or not a number lay out one per line.
    void readingsPerLineOfNothingIsOne()
    {
        // Each per-line text must give one reading per line: the three shown names share one left
        // edge and have three distinct tops.
        for (const QString &perLine : {QStringLiteral("0"), QStringLiteral("-4"), QStringLiteral("x")}) {
            Case c;
            c.kind = 4;
            c.entries = eight(perLine, 3);
            c.area = QSize(300, 90);
            auto item = makeItem(c);
            LEDImageDrawer drawer(false);
            drawer.calculateLayout(item.get(), 300, 90, 0);
            QSet<int> lefts;
            QSet<int> tops;
            for (const LEDTextPiece &p : qAsConst(drawer.sensorPieces)) {
                // Name pieces are told apart by code 0 and a colon in the text.
                if (p.pieceCode == 0 && p.text.contains(QLatin1Char(':'))) {
                    lefts << p.rect.x();
                    tops << p.rect.y();
                }
            }
            QCOMPARE(lefts.size(), 1);
            QCOMPARE(tops.size(), 3);
        }
    }

    // A list shorter than the layout reads never reads past its end: the missing entries
    // are "" (the peer states the pieces of both short lists above).
    void shortListsAreRepaired()
    {
        Case c;
        c.kind = 3;
        // Nine entries, while the layout reads up to index 11.
        c.entries = modbus("3", "0", "0", "0", "").mid(0, 9);
        auto item = makeItem(c);
        LEDImageDrawer drawer(false);
        drawer.calculateLayout(item.get(), 100, 20, 0);
        // After layout the item's list holds its full twelve entries and the drawer still produces
        // pieces.
        QCOMPARE(item->sensorClassList().size(), 12);
        QVERIFY(!drawer.sensorPieces.isEmpty());
    }
};

QTEST_MAIN(SensorLayoutTest)
#include "tst_sensorlayout.moc"
