#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

// A parameter text of n entries whose two leading fields hold n − 2.
static QString record(int n, int fill = 0)
{
    QStringList f;
    f << QString::number((n - 2) >> 8) << QString::number((n - 2) & 0xFF);
    for (int i = 2; i < n; ++i)
        f << QString::number(fill ? fill : i % 251);
    return f.join(',');
}

class TestScreen : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

private slots:
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    void newFullColourScreen()
    {
        KAVScreen s(catalogue, 1, true, -1, 128, 64);
        QCOMPARE(s.scanNumber(), 41);
        QCOMPARE(s.workMode(), 1);
        QCOMPARE(s.colorCount(), 2);
        QVERIFY(s.isFullColor());
        QCOMPARE(s.ScanType, QString("all"));
        QCOMPARE(s.modbusBaudRate, QString("9600"));
        QCOMPARE(s.modbusSlaveAddress, 1);
        QCOMPARE(s.modbusSlaveResponseTime, QString("50"));
        QVERIFY(s.useBKXCZ());
        QCOMPARE(s.width(), 128);
        QCOMPARE(s.height(), 64);
        QVERIFY(s.isConfigValid());
        QCOMPARE(s.cardNames().value(0), QString("Auto"));
        QVERIFY(s.programs.isEmpty());

        KAVScreen sd(catalogue, 2, false, -1, 64, 32);
        QCOMPARE(sd.scanNumber(), 2);
        QCOMPARE(sd.workMode(), 0);
        QVERIFY(!sd.useBKXCZ()); // only full-colour screens use the textured background
    }

    void rotationRoundTrip()
    {
        KAVScreen s(catalogue, 1, true, -1, 128, 32);
        s.setRotate(1);
        const QString text = s.paraString(false);
        const QStringList f = text.split(',');
        QCOMPARE(f.mid(5, 4), QStringList({"0", "32", "0", "128"}));
        KAVScreen back(catalogue, 1, true, -1, 8, 8);
        QVERIFY(back.setParaString(text));
        QCOMPARE(back.width(), 128);
        QCOMPARE(back.height(), 32);
        QCOMPARE(back.rotate(), 1);
        QCOMPARE(back.paraString(false), text);
    }

    void recordBytesAgainstPeer_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("xcz");
        QTest::addColumn<int>("rotation");
        QTest::newRow("64 entries") << 64 << false << 0;
        QTest::newRow("64, textured background") << 64 << true << 0;
        QTest::newRow("rotated") << 80 << false << 1;
        QTest::newRow("big values") << 57 << true << 3;
    }
    void recordBytesAgainstPeer()
    {
        QFETCH(int, entries);
        QFETCH(bool, xcz);
        QFETCH(int, rotation);
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        QStringList f = record(entries, 0).split(',');
        f[32] = "2"; // full colour
        f[29] = QString::number(rotation);
        f[5] = "1"; f[6] = "44"; f[7] = "0"; f[8] = "96"; // 300 × 96
        f[10] = "300"; // only the low byte travels
        QVERIFY(s.setParaString(f.join(',')));
        s.setUseBKXCZ(xcz);
        const QByteArray bytes = s.paraBytes();
        QCOMPARE(bytes.size(), entries + 1);
        bool ok = false;
        const QByteArray peer = testsupport::runPeer("screenrecord.py", {xcz ? "1" : "0"},
                                                     s.paraString(false).toLatin1(), &ok);
        QVERIFY(ok);
        QCOMPARE(QString::fromLatin1(bytes.toHex()), QString::fromLatin1(peer.trimmed()));
    }

    void rejectedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("39 fields") << record(39);
        QTest::newRow("count too small") << QString(record(64)).replace(0, 4, "0,61");
        QTest::newRow("count too large") << QString(record(64)).replace(0, 4, "1,62");
        QTest::newRow("empty") << QString();
    }
    void rejectedTexts()
    {
        QFETCH(QString, text);
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        const QString before = s.paraString(false);
        QVERIFY(!s.setParaString(text));
        QCOMPARE(s.paraString(false), before);
    }

    void shortestRecordReadsNothingPastItsEnd()
    {
        KAVScreen s(catalogue, 1, false, -1, 64, 32);
        QStringList f = record(40).split(',');
        f[32] = "1"; // dual colour: the order entries 40, 41 lie past the end
        QVERIFY(s.setParaString(f.join(',')));
        QCOMPARE(s.parameters().size(), 40);
        QCOMPARE(s.colorWay(), 0);
        s.setColorWay(1);
        s.setColorOrder("2,1,0");
        QCOMPARE(s.parameters().size(), 40);
        QVERIFY(s.simpleScanPara(true).contains("|0,0,0|"));
        QCOMPARE(s.simpleScanPara(true).count('|'), 9);
        QCOMPARE(s.simpleScanPara(false).count('|'), 8);
        QCOMPARE(s.paraBytes().size(), 41);
    }

    void byteFields()
    {
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        QStringList f = s.paraString(false).split(',');
        f[20] = "45";
        f[28] = QString::number(0x3F);
        QVERIFY(s.setParaString(f.join(',')));
        s.setHxy(true, 3);
        QCOMPARE(s.hxyPara(), 43);
        QCOMPARE(s.hxy(true), 3);
        QCOMPARE(s.hxy(false), 4);
        s.setHxy(false, 2);
        QCOMPARE(s.hxyPara(), 23);
        s.setSettingLock(1);
        QCOMPARE(s.parameters().at(28), 0x31);
        QCOMPARE(s.settingLock(), 1);
        s.setSmsp(true);
        QVERIFY(s.smsp());
        s.setCpStatus(true);
        QVERIFY(s.cpStatus());
        QCOMPARE(s.parameters().at(17), 4);
        s.setColorWay(3);
        QCOMPARE(s.colorWay(), 3);
        QCOMPARE(s.parameters().mid(40, 3), QVector<int>({1, 2, 0}));
        s.setColorOrder("2,1,0");
        QCOMPARE(s.colorWay(), 5);
    }

    void summaries()
    {
        KAVScreen s(catalogue, 1, true, -1, 128, 32);
        s.setRotate(1);
        s.setOe(1);
        s.setColorWay(2);
        const QString expected = QString("%1|41|1|32|128|1,0,2|0|1|%2|2").arg(s.cardCode()).arg(s.dataPolarity());
        QCOMPARE(s.simpleScanPara(true), expected);
        QCOMPARE(s.cloudScreenPara(), QString("1-41-128-32"));
    }

    void cardChangeKeepsTheScreen()
    {
        KAVScreen s(catalogue, 1, true, -1, 160, 80);
        s.setRotate(1);
        s.setSmsp(true);
        // a card that does not support the current scan
        const auto &cards = catalogue->cards(1);
        int target = -1;
        for (int i = 1; i < cards.size() && target < 0; ++i) {
            const QStringList scans = catalogue->scanNumbers(1, cards.at(i).num, "all");
            if (!scans.isEmpty() && !scans.contains(QString::number(s.scanNumber())))
                target = i;
        }
        if (target < 0)
            QSKIP("every card of the built-in catalogue supports the default scan");
        const QStringList allowed = catalogue->scanNumbers(1, cards.at(target).num, "all");
        const int mode = s.workMode();
        s.setCardIndex(target);
        QCOMPARE(s.cardCode(), cards.at(target).num);
        QVERIFY(allowed.contains(QString::number(s.scanNumber())));
        QCOMPARE(s.scanNumber(), allowed.contains("41") ? 41 : allowed.first().toInt());
        QCOMPARE(s.width(), 160);
        QCOMPARE(s.height(), 80);
        QCOMPARE(s.rotate(), 1);
        QVERIFY(s.smsp());
        if (mode < s.workModes().size())
            QCOMPARE(s.workMode(), mode);
        QCOMPARE(s.extIOPins, catalogue->cardExtInfo(1, target).value(0));
    }

    void cardPastTheEndReadsNothing()
    {
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        s.setCardIndex(100000);
        QCOMPARE(s.cardCode(), 0);
        QVERIFY(s.extIOPins.isEmpty() && s.extModules.isEmpty());
    }

    void extendedInputs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("written");
        QTest::newRow("two pins") << "1.on,2.off;x" << 2 << "x" << "1.on,2.off;x";
        QTest::newRow("no semicolon") << "1.on,2.off" << 0 << "" << ";";
        QTest::newRow("empty") << "" << 0 << "" << ";";
        QTest::newRow("bad items skipped") << "1.on,junk,3.a.b;y" << 1 << "y" << "1.on;y";
        QTest::newRow("keys sorted") << "b.2,a.1;" << 2 << "" << "a.1,b.2;";
        QTest::newRow("two semicolons") << "1.on;x;y" << 0 << "" << ";";
    }
    void extendedInputs()
    {
        QFETCH(QString, text);
        QFETCH(int, entries);
        QFETCH(QString, function);
        QFETCH(QString, written);
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        s.setExtendedIOPara("9.z;old");
        s.setExtendedIOPara(text);
        QCOMPARE(s.extIOMap.size(), entries);
        QCOMPARE(s.extIOText, function);
        QCOMPARE(s.extendedIOPara(), written);
    }

    void scanTestRecord()
    {
        KAVScreen s(catalogue, 1, true, -1, 64, 32);
        QByteArray out;
        s.scanTestBytes(7, 256, 48, 41, 1, 2, 23, 0x11, out);
        const QStringList def = catalogue->scanPara(1, 41).split(',');
        QCOMPARE(out.size(), def.size() + 1);
        QCOMPARE(quint8(out[30]), quint8(7));
        QCOMPARE(testsupport::toHex(out.mid(5, 4)), QString("01 00 00 30"));
        QCOMPARE(quint8(out[20]), quint8(23));
        QCOMPARE(quint8(out[28]), quint8(0x11));
        QCOMPARE(testsupport::toHex(out.mid(40, 3)), QString("01 00 02"));
        quint32 sum = 0;
        for (int i = 2; i < out.size() - 1; ++i)
            sum += quint8(out[i]);
        QCOMPARE(quint8(out.back()), quint8(sum & 0xFF));
        QCOMPARE(s.scanNumber(), 41); // the screen itself is unchanged
    }
};

SORVANE_TEST_MAIN(TestScreen)
#include "tst_screen.moc"
