/*
 * Tests three helpers of LEDImageDrawer: the advance-width sums, fixedWidthNumber's reading texts,
 * and timerTexts, which turns a stopwatch sensor's parameter list into drawer.timerUnits. The
 * reading texts are checked on worked examples and on every line a Python peer prints using exact
 * decimal arithmetic. Unit mirrors LEDTimerUnit so that expected lists can sit in test data. Both
 * describe overloads render a list as one string, so a failed comparison shows the whole list.
 */
#include <QFontMetrics>
#include <QtTest>

#include <memory>

#include "model/KAVInfo.h"
#include "model/KAVResource.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

// Width sums, fixed-width reading texts (against a peer with exact decimal arithmetic) and
// the stopwatch unit list.

namespace {

struct Unit
{
    int unitMs;
    // How many values the unit counts through; it multiplies when the unit takes in a hidden unit
    // above it, so an hour under a hidden day counts 24 × 24 = 576.
    int range;
    QString caption;
    int digits;
    bool shown;
    // The unit's start text, padded to its digits; it is empty for hidden units.
    QString text;
};

// One slash-joined group of fields per unit, with units separated by spaces in list order.
QString describe(const QVector<LEDTimerUnit> &units)
{
    QStringList out;
    for (const LEDTimerUnit &u : units)
        out << QStringLiteral("%1/%2/%3/%4/%5/%6")
                   .arg(u.unitMs).arg(u.range).arg(u.caption).arg(u.digits).arg(u.shown).arg(u.text);
    return out.join(QLatin1Char(' '));
}

QString describe(const QList<Unit> &units)
{
    QVector<LEDTimerUnit> v;
    for (const Unit &u : units)
        v.append(LEDTimerUnit{u.unitMs, u.range, u.caption, u.digits, u.shown, u.text});
    return describe(v);
}

// A stopwatch sensor with the default entries, those given replaced.
std::unique_ptr<KAVInfo> stopwatch(const QMap<int, QString> &changes)
{
    // initSensorPara(2) fills the default entries. Each key of changes must be an existing index
    // of that list, and the edited list is joined back with the resource's separator.
    auto item = std::make_unique<KAVInfo>(KAVInfo::Sensor, renderfixtures::kLanguage);
    item->initSensorPara(2);
    QStringList entries = item->sensorClassList();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        entries[it.key()] = it.value();
    item->setSensorPara(entries.join(KAVResource::instance()->sensorParaSeparator()));
    return item;
}

} // namespace

using Changes = QMap<int, QString>;
Q_DECLARE_METATYPE(QList<Unit>)

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void advanceSums()
    {
        QFont font(testsupport::registerBuiltInFonts().value(1));
        font.setPixelSize(16);
        const QFontMetrics m(font);
        // charAdvanceSum adds the advance of each character on its own, and gives 0 for an empty
        // string.
        QCOMPARE(LEDImageDrawer::charAdvanceSum(m, QString()), 0);
        int sum = 0;
        for (const QChar c : QStringLiteral("yy.MM.dd"))
            sum += m.horizontalAdvance(QString(c));
        QCOMPARE(LEDImageDrawer::charAdvanceSum(m, QStringLiteral("yy.MM.dd")), sum);
        // listAdvanceSum adds the character sums of every string; an empty string in the list adds
        // nothing.
        QCOMPARE(LEDImageDrawer::listAdvanceSum(m, {}), 0);
        QCOMPARE(LEDImageDrawer::listAdvanceSum(m, {QStringLiteral("yy.MM.dd"), QString(),
                                                    QStringLiteral("星期")}),
                 sum + m.horizontalAdvance(QStringLiteral("星")) + m.horizontalAdvance(QStringLiteral("期")));
    }

    void fixedWidthExamples_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<QString>("expected");
        // Every expected text is the value plus 25, written with width integer digits and decimals
        // decimal digits. For example, 0 gives 25.0, and -30.5 gives -5.5, shown as 05.5 without a
        // sign or -05.5 with one. 1000 gives 1025, of which width 1 keeps the last digit, 5.
        QTest::newRow("zero") << 2 << 1 << "0" << false << false << "25.0";
        QTest::newRow("-30.5") << 2 << 1 << "-30.5" << false << false << "05.5";
        QTest::newRow("-30.5 signed") << 2 << 1 << "-30.5" << true << false << "-05.5";
        QTest::newRow("last digit of 1025") << 1 << 0 << "1000" << false << false << "5";
        QTest::newRow("1.234") << 3 << 2 << "1.234" << false << false << "026.23";
        QTest::newRow("-25 signed") << 2 << 1 << "-25" << true << false << "+00.0";
        QTest::newRow("-25.5 signed") << 2 << 1 << "-25.5" << true << false << "-00.5";
        // In these rows only exact decimal arithmetic gives the expected last digit: -20.44 + 25
        // must read 04.56.
        QTest::newRow("exact decimal -20.44") << 2 << 2 << "-20.44" << false << false << "04.56";
        QTest::newRow("exact decimal 4.35") << 1 << 2 << "4.35" << false << false << "9.35";
        // -24.995 + 25 is 0.005; digits beyond decimals are dropped, not rounded, so it reads
        // 00.00.
        QTest::newRow("cut digits pull down") << 2 << 2 << "-24.995" << false << false << "00.00";
        // Text that is not a number counts as 0.
        QTest::newRow("not a number") << 2 << 0 << "abc" << false << false << "25";
        // With spaces set, leading zeros become spaces.
        QTest::newRow("spaces") << 3 << 1 << "0" << false << true << " 25.0";
    }
    void fixedWidthExamples()
    {
        QFETCH(int, width);
        QFETCH(int, decimals);
        QFETCH(QString, value);
        QFETCH(bool, sign);
        QFETCH(bool, spaces);
        QFETCH(QString, expected);
        QCOMPARE(LEDImageDrawer::fixedWidthNumber(width, decimals, value, sign, spaces), expected);
    }

    // -100 to 100 in steps of 0.01 with 0 to 3 decimals against exact decimal arithmetic.
    void fixedWidthAgainstPeer()
    {
        bool ok = false;
        const QByteArray out = testsupport::runPillowPeer(QStringLiteral("fixed_width.py"), {}, {}, &ok);
        QVERIFY(ok);
        const QList<QByteArray> lines = out.trimmed().split('\n');
        // The values -100 to 100 in steps of 0.01 number 20001, each tried with 0 to 3 decimals:
        // 80004 lines.
        QCOMPARE(lines.size(), 80004);
        int wrong = 0;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.split('|');
            const QString ours = LEDImageDrawer::fixedWidthNumber(
                f.at(1).toInt(), f.at(2).toInt(), QString::fromLatin1(f.at(0)), f.at(3) == "1", f.at(4) == "1");
            if (ours != QString::fromLatin1(f.at(5)) && ++wrong <= 5)
                qWarning() << line << ours;
        }
        QCOMPARE(wrong, 0);
    }

    void stopwatchUnits_data()
    {
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QList<Unit>>("expected");
        const QString day = QStringLiteral("Day");
        const QString hour = QStringLiteral("Hour");
        const QString minute = QStringLiteral("Minute");
        const QString second = QStringLiteral("Second");
        // The default list: the hour takes the day in, the minute the hour (34560, the
        // first shown unit, its digits from entry 11); the second keeps 60.
        QTest::newRow("default list")
            << Changes{{12, QStringLiteral("0-D,0-H,1-M,1-S")}}
            << QList<Unit>{{86400000, 24, "D", 2, false, ""},
                           {3600000, 576, "H", 3, false, ""},
                           {60000, 34560, "M", 2, true, "00"},
                           {1000, 60, "S", 2, true, "00"}};
        // A list of three parts is not taken: the units are the default ones, with the captions
        // Day, Hour, Minute and Second.
        QTest::newRow("three parts: the default list, translated")
            << Changes{{12, QStringLiteral("1-a,1-b,1-c")}}
            << QList<Unit>{{86400000, 24, day, 2, false, ""},
                           {3600000, 576, hour, 3, false, ""},
                           {60000, 34560, minute, 2, true, "00"},
                           {1000, 60, second, 2, true, "00"}};
        // Entry 13 "0": every unit below a hidden one takes it in, the fraction too.
        QTest::newRow("absorb all, fraction")
            << Changes{{2, "3"}, {12, "1-D,0-H,1-M,0-S"}, {13, "0"}}
            << QList<Unit>{{86400000, 24, "D", 2, true, "00"},
                           {3600000, 24, "H", 2, false, ""},
                           {60000, 1440, "M", 4, true, "0000"},
                           {1000, 60, "S", 2, false, ""},
                           {1, 60000, "", 5, true, "00000"}};
        // Anything else: the pass ends at the first shown unit, here the day.
        QTest::newRow("stop at the first shown")
            << Changes{{2, "3"}, {12, "1-D,0-H,1-M,0-S"}, {13, "1"}}
            << QList<Unit>{{86400000, 24, "D", 2, true, "00"},
                           {3600000, 24, "H", 2, false, ""},
                           {60000, 60, "M", 2, true, "00"},
                           {1000, 60, "S", 2, false, ""},
                           {1, 1000, "", 3, true, "000"}};
        // With entry 8 set, the start values 90 and 5 fill the minute and second texts, as 090 in
        // three digits and 05.
        QTest::newRow("start value")
            << Changes{{8, "1"}, {9, "90"}, {10, "5"}, {11, "2"}, {12, "0-D,0-H,1-M,1-S"}}
            << QList<Unit>{{86400000, 24, "D", 2, false, ""},
                           {3600000, 576, "H", 3, false, ""},
                           {60000, 34560, "M", 3, true, "090"},
                           {1000, 60, "S", 2, true, "05"}};
        // Only the last digits of a start text that is too long are kept, so 1234 becomes 4.
        QTest::newRow("start text cut to its digits")
            << Changes{{8, "1"}, {9, "1234"}, {10, "0"}, {11, "0"}, {12, "0-D,0-H,1-M,1-S"}}
            << QList<Unit>{{86400000, 24, "D", 2, false, ""},
                           {3600000, 576, "H", 3, false, ""},
                           {60000, 34560, "M", 1, true, "4"},
                           {1000, 60, "S", 2, true, "00"}};
    }
    void stopwatchUnits()
    {
        QFETCH(Changes, changes);
        QFETCH(QList<Unit>, expected);
        auto item = stopwatch(changes);
        LEDImageDrawer drawer(false);
        drawer.timerTexts(item.get());
        QCOMPARE(describe(drawer.timerUnits), describe(expected));
        // The item keeps its own list.
        QCOMPARE(item->sensorClassList().value(12), changes.value(12, item->sensorClassList().value(12)));
    }
};

SORVANE_RENDER_TEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
