/*
 * Checks the parsing of a controller's pipe-separated screen summary into an object, and that
 * object's use on a KAVScreen. parse returns a result that tests false on refused text. Accepted
 * text exposes eleven fields in order, plus a shown size that swaps width and height for rotations
 * 1 and 3. applyTo copies the fields onto a screen, and the static shownSize reads the same swap
 * from the screen's current rotation.
 */
#include "model/KAVScreen.h"
#include "model/KAVScreenSummary.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

// The screen summary a controller reports: what is taken, what is refused, and what it
// sets on a screen.
class TestScreenSummary : public QObject
{
    Q_OBJECT
    KAVSettings *catalogue = nullptr;

private slots:
    // Parented to the test object, so Qt frees the catalogue when the test ends; screens built
    // later take it as their first argument.
    void initTestCase() { catalogue = new KAVSettings(QString(), this); }

    // Each row gives a summary text, whether parse must accept it, and the shown size expected
    // when it does. The eleven fields are card, scan, work mode, width, height, colour order,
    // rotation, setting lock, oe, data polarity and colour type.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("sound") << "0|41|1|128|64|2,1,0|0|1|1|0|2" << true << QSize(128, 64);
        // Rotation 1 swaps the sides, so 128 x 64 is shown as 64 x 128; rotation 2 keeps them as
        // they are.
        QTest::newRow("quarter turn") << "0|41|1|128|64|2,1,0|1|1|1|0|2" << true << QSize(64, 128);
        QTest::newRow("half turn") << "0|41|1|128|64|2,1,0|2|1|1|0|2" << true << QSize(128, 64);
        QTest::newRow("three quarters") << "0|41|1|128|64|2,1,0|3|1|1|0|2" << true << QSize(64, 128);
        // 65535 is the largest side accepted; the rows below refuse 65536, zero and negative
        // sides.
        QTest::newRow("16-bit sides") << "0|41|1|65535|1|2,1,0|0|1|1|0|0" << true << QSize(65535, 1);
        // Accepted with arbitrary text in the colour order, so that field does not decide
        // acceptance.
        QTest::newRow("colour order not checked here") << "0|41|1|128|64|anything|0|1|1|0|2" << true << QSize(128, 64);
        // Exactly eleven fields are needed: one fewer or one more is refused.
        QTest::newRow("ten fields") << "0|41|1|128|64|2,1,0|0|1|1|0" << false << QSize();
        QTest::newRow("twelve fields") << "0|41|1|128|64|2,1,0|0|1|1|0|2|7" << false << QSize();
        QTest::newRow("empty") << "" << false << QSize();
        QTest::newRow("zero width") << "0|41|1|0|64|2,1,0|0|1|1|0|2" << false << QSize();
        QTest::newRow("negative height") << "0|41|1|128|-64|2,1,0|0|1|1|0|2" << false << QSize();
        QTest::newRow("width beyond 16 bits") << "0|41|1|65536|64|2,1,0|0|1|1|0|2" << false << QSize();
        QTest::newRow("height beyond 16 bits") << "0|41|1|128|70000|2,1,0|0|1|1|0|2" << false << QSize();
        // Only rotations 0 to 3 are accepted.
        QTest::newRow("rotation 4") << "0|41|1|128|64|2,1,0|4|1|1|0|2" << false << QSize();
        QTest::newRow("rotation -1") << "0|41|1|128|64|2,1,0|-1|1|1|0|2" << false << QSize();
        QTest::newRow("card not a number") << "x|41|1|128|64|2,1,0|0|1|1|0|2" << false << QSize();
        QTest::newRow("width not a number") << "0|41|1|12x|64|2,1,0|0|1|1|0|2" << false << QSize();
        // An empty last field keeps the count at eleven but fails as a number.
        QTest::newRow("empty colour type") << "0|41|1|128|64|2,1,0|0|1|1|0|" << false << QSize();
        // The lock field must fit an int, even though only its low bits reach a screen.
        QTest::newRow("lock beyond int") << "0|41|1|128|64|2,1,0|0|99999999999|1|0|2" << false << QSize();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QSize, shown);
        const auto summary = KAVScreenSummary::parse(text);
        // The parse result tests as a bool; shownSize is read only when parsing succeeded, since a
        // refused row carries no value.
        QCOMPARE(bool(summary), taken);
        if (summary)
            QCOMPARE(summary->shownSize(), shown);
    }

    void fieldsInOrder()
    {
        const auto s = KAVScreenSummary::parse("3|16|2|192|96|1,0|1|17|1|0|1");
        QVERIFY(s);
        QCOMPARE(s->cardCode, 3);
        QCOMPARE(s->scanNumber, 16);
        QCOMPARE(s->workMode, 2);
        QCOMPARE(s->width, 192);
        QCOMPARE(s->height, 96);
        QCOMPARE(s->colorOrder, QString("1,0"));
        QCOMPARE(s->rotation, 1);
        QCOMPARE(s->settingLock, 17);
        QCOMPARE(s->oe, 1);
        QCOMPARE(s->dataPolarity, 0);
        QCOMPARE(s->colorType, 1);
        // Colour type 1 is not full colour, while colour type 2 in the next line is.
        QVERIFY(!s->fullColor());
        QVERIFY(KAVScreenSummary::parse("0|41|1|128|64|2,1,0|0|1|1|0|2")->fullColor());
    }

    void appliedToAScreen()
    {
        // The screen starts at 320 x 32, so the size comparison below shows that applyTo overwrote
        // it.
        KAVScreen screen(catalogue, 2, true, -1, 320, 32);
        const auto s = KAVScreenSummary::parse("0|41|1|128|64|2,1,0|3|17|1|1|2");
        QVERIFY(s);
        s->applyTo(&screen);
        QCOMPARE(screen.cardCode(), 0);
        QCOMPARE(screen.scanNumber(), 41);
        QCOMPARE(screen.workMode(), 1);
        QCOMPARE(QSize(screen.width(), screen.height()), QSize(128, 64));
        // colorWay has no field of its own in the summary; applyTo yields 5 for colour order 2,1,0
        // with colour type 2.
        QCOMPARE(screen.colorWay(), 5);
        QCOMPARE(screen.rotate(), 3);
        QCOMPARE(screen.settingLock(), 1); // the low four bits of 17
        QCOMPARE(screen.oe(), 1);
        QCOMPARE(screen.dataPolarity(), 1);
        // The static shownSize reads the screen's own rotation 3 and swaps to 64 x 128; after
        // setRotate(2) it gives 128 x 64 again.
        QCOMPARE(KAVScreenSummary::shownSize(&screen), QSize(64, 128));
        screen.setRotate(2);
        QCOMPARE(KAVScreenSummary::shownSize(&screen), QSize(128, 64));
    }
};

SORVANE_TEST_MAIN(TestScreenSummary)
#include "tst_screensummary.moc"
