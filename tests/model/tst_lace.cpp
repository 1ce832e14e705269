#include "model/KAVLace.h"
#include "support/TestSupport.h"

class TestLace : public QObject
{
    Q_OBJECT
private slots:
    void heights_data()
    {
        QTest::addColumn<QString>("lace");
        QTest::addColumn<int>("height");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("switched off") << "0-01001004.bmp-1-2" << 0;
        QTest::newRow("none") << "0-0-0-0" << 0;
        QTest::newRow("built-in 1 px") << "lace-lace/01001004.bmp-1-2" << 1;
        QTest::newRow("built-in 2 px") << "lace-lace/02002001.bmp-0-0" << 2;
        QTest::newRow("missing picture") << "lace-lace/99999999.bmp-0-0" << 0;
        QTest::newRow("catalogue position past the end") << "lace-7-0-0" << 0;
        QTest::newRow("built-in 4 px") << "lace-lace/04004008.bmp-0-0" << 4;
        QTest::newRow("only the tag") << "lace" << 0;
        QTest::newRow("traversal") << "lace-lace/../../etc/passwd-0-0" << 0;
    }
    void heights()
    {
        QFETCH(QString, lace);
        QFETCH(int, height);
        QCOMPARE(KAVLace::height(lace), height);
    }
};

SORVANE_TEST_MAIN(TestLace)
#include "tst_lace.moc"
