/*
 * Checks KAVExtendedIO's static text helpers. Pin texts give a name with an optional key after a
 * dot. Function texts give one entry per kind: a flag, then dotted keys. kinds lists the placed
 * kinds. states compares the bare names, the "names;flags" usability text and the rewritten
 * function list for each row, and storableTexts checks which keys and values are accepted.
 */
#include "app/KAVExtendedIO.h"
#include "support/TestSupport.h"

class TestExtendedIO : public QObject
{
    Q_OBJECT
private slots:
    void states_data()
    {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("functions");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("supported");
        // Key 3 belongs to S1 and key 2 to S2, so a placed entry "1.3.2" takes S1 and S2 and
        // leaves S3 and S4 enabled.
        const QString pins = "S1.3,S2.2,S3.1,S4.0";
        QTest::newRow("all free") << pins << "1,1,1,1,1,1" << QList<int>{} << "S1,S2,S3,S4"
                                  << "S1,S2,S3,S4;1,1,1,1" << "1,1,1,1,1,1";
        QTest::newRow("no pin text") << "" << "1,1" << QList<int>{} << "" << ";" << "1,1";
        QTest::newRow("no function text") << pins << "" << QList<int>{} << "S1,S2,S3,S4" << ";"
                                          << "0,0,0,0,0";
        // the counter (kind 1) occupies pins 3 and 2; the stopwatch needs pin 2 too
        QTest::newRow("counter placed") << pins << "1,1.3.2,1.2,1,1,1" << QList<int>{1}
                                        << "S1,S2,S3,S4" << "S1,S2,S3,S4;0,0,1,1" << "1,1.3.2,0,1,1,1";
        // Kinds 7 and -1 lie outside the two entries and take no pin; the unplaced entry "1.3"
        // comes back as the bare flag "1".
        QTest::newRow("kind past the list") << pins << "1,1.3" << QList<int>{7, -1}
                                            << "S1,S2,S3,S4" << "S1,S2,S3,S4;1,1,1,1" << "1,1";
        // S1 has no key, so it stays enabled; only S2, keyed 0, is taken by the placed kind 1.
        QTest::newRow("pin without key") << "S1,S2.0" << "1,1.0" << QList<int>{1}
                                         << "S1,S2" << "S1,S2;1,0" << "1,1.0";
        // the keys are everything after the first ".", also when the entry begins with it
        QTest::newRow("entry begins with a dot") << pins << "1,.3.2" << QList<int>{1}
                                                 << "S1,S2,S3,S4" << "S1,S2,S3,S4;0,0,1,1" << "1,.3.2";
        // With no kind placed, every pin is free, so both entries come back as the bare flag "1"
        // without their keys.
        QTest::newRow("free function re-decided") << pins << "1.1,1.0" << QList<int>{}
                                                  << "S1,S2,S3,S4" << "S1,S2,S3,S4;1,1,1,1" << "1,1";
    }
    void states()
    {
        QFETCH(QString, pins);
        QFETCH(QString, functions);
        QFETCH(QList<int>, kinds);
        QFETCH(QString, names);
        QFETCH(QString, enabled);
        QFETCH(QString, supported);
        QCOMPARE(KAVExtendedIO::pinNames(pins), names);
        QCOMPARE(KAVExtendedIO::ioEnabledPara(pins, functions, kinds), enabled);
        QCOMPARE(KAVExtendedIO::supportedFunctionsPara(functions, kinds), supported);
    }

    void storableTexts()
    {
        QVERIFY(KAVExtendedIO::isStorableKey("0"));
        QVERIFY(KAVExtendedIO::isStorableKey("+0+1"));
        QVERIFY(KAVExtendedIO::isStorableValue("3-20"));
        QVERIFY(KAVExtendedIO::isStorableValue(""));
        // Comma, semicolon and dot, the separators of the texts above, are refused in keys and
        // values alike.
        for (const char *bad : {"1,2", "1;2", "1.2", "a-K)H(V-b", "x(V-"}) {
            QVERIFY2(!KAVExtendedIO::isStorableKey(bad), bad);
            QVERIFY2(!KAVExtendedIO::isStorableValue(bad), bad);
        }
        QVERIFY(!KAVExtendedIO::isStorableKey(""));
    }
};

SORVANE_TEST_MAIN(TestExtendedIO)
#include "tst_extendedio.moc"
