// The kit the render tests share: fonts, seams, builders and the image comparison.

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>

#include "model/KAVClock.h"
#include "model/KAVRandom.h"
#include "support/ImageCompare.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

class TestRenderKit : public QObject
{
    Q_OBJECT
private slots:
    void builtInFontsAreRegistered()
    {
        // Every family must appear only once, so converting to a set must keep four entries.
        const QStringList families = testsupport::registerBuiltInFonts();
        QCOMPARE(families.size(), 4);
        QCOMPARE(QSet<QString>(families.begin(), families.end()).size(), 4);
        for (const QString &family : families) {
            QFont font(family, 12);
            // QFontInfo reports the family actually matched, so equality shows the registered font
            // is used rather than a fallback.
            QCOMPARE(QFontInfo(font).family(), family);
        }
    }

    void screensTakeColourTypeAndGreyLevel_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("grey");
        QTest::newRow("single") << 0 << 0;
        QTest::newRow("dual") << 1 << 3;
        QTest::newRow("full") << 2 << 7;
    }

    void screensTakeColourTypeAndGreyLevel()
    {
        QFETCH(int, colourType);
        QFETCH(int, grey);
        // colorCount() returns the colour type itself, and only type 2 counts as full colour.
        QScopedPointer<KAVScreen> s(renderfixtures::screen(320, 96, colourType, grey));
        QCOMPARE(s->width(), 320);
        QCOMPARE(s->height(), 96);
        QCOMPARE(s->colorCount(), colourType);
        QCOMPARE(s->isFullColor(), colourType == 2);
        QCOMPARE(s->grayLevel(), grey);
    }

    void itemsOfEveryType()
    {
        // Each type gets a screen with one program whose first area has the given geometry and
        // holds one item of that type.
        for (int type : renderfixtures::allTypes()) {
            QScopedPointer<KAVScreen> s(renderfixtures::screenWithItem(type, QSize(128, 64),
                                                                       QRect(8, 4, 64, 32), 1, 2));
            QCOMPARE(s->programs.size(), 1);
            KAVRect *area = s->programs.first()->rects[0];
            QVERIFY(area);
            QCOMPARE(area->type(), type);
            QCOMPARE(area->geometry, QRect(8, 4, 64, 32));
            QCOMPARE(area->infos.size(), 1);
            QCOMPARE(area->infos.first()->type(), type);
        }
        QScopedPointer<KAVInfo> c(renderfixtures::caption(QStringLiteral("AB"), QStringLiteral("lime"), 16));
        QCOMPARE(c->content(), QStringLiteral("AB"));
        QCOMPARE(c->color(), QStringLiteral("lime"));
        QCOMPARE(c->fontSize(), 16);
        // Fields given by index go through the item's own text form.
        QScopedPointer<KAVInfo> t(renderfixtures::item(KAVInfo::Timer, {{2, QStringLiteral("#00ff00")}}));
        QCOMPARE(t->color(), QStringLiteral("#00ff00"));
    }

    void seams()
    {
        const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58));
        {
            // While the guard lives, KAVClock::now() returns the fixed moment, and set() moves it.
            testsupport::FixedClock clock(moment);
            QCOMPARE(KAVClock::now(), moment);
            clock.set(moment.addSecs(5));
            QCOMPARE(KAVClock::now(), moment.addSecs(5));
        }
        // After the guard goes, now() follows the real clock again, to within a minute.
        QVERIFY(qAbs(KAVClock::now().secsTo(QDateTime::currentDateTime())) < 60);
        {
            // KAVRandom::next() returns the queued numbers in order; the 9 is never drawn.
            testsupport::QueuedRandom random({7, 9});
            QCOMPARE(KAVRandom::next(), 7u);
        }
        // Left-over numbers are forgotten with the guard.
        testsupport::QueuedRandom again({3});
        QCOMPARE(KAVRandom::next(), 3u);
    }

    void imageComparison()
    {
        QImage a(3, 2, QImage::Format_ARGB32);
        a.fill(qRgb(1, 2, 3));
        // An ARGB32 image and its RGB32 copy compare equal, so format alone is no difference for
        // opaque pixels.
        QVERIFY(testsupport::compareImages(a, a.convertToFormat(QImage::Format_RGB32), "same"));

        QImage b = a;
        // Only the blue channel of one pixel changes, and that is enough to fail.
        b.setPixel(2, 1, qRgb(1, 2, 4));
        QString message;
        QVERIFY(!testsupport::compareImages(a, b, "one pixel", &message));
        QVERIFY2(message.contains("1 pixels differ, first at (2, 1)"), qPrintable(message));
        // Artefact files are named after the test function and the label, with the space in "one
        // pixel" written as an underscore.
        const QString stem = testsupport::artefactFolder() + "/imageComparison-one_pixel";
        const QImage diff(stem + "-diff.png");
        QCOMPARE(diff.size(), QSize(3, 2));
        // The diff image marks differing pixels magenta and leaves the others black.
        QCOMPARE(diff.pixel(2, 1), qRgb(255, 0, 255));
        QCOMPARE(diff.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(QImage(stem + "-actual.png").convertToFormat(QImage::Format_ARGB32), a);
        QCOMPARE(QImage(stem + "-expected.png").convertToFormat(QImage::Format_ARGB32), b);

        QVERIFY(!testsupport::compareImages(a, QImage(4, 2, QImage::Format_ARGB32), "size", &message));
        QVERIFY2(message.contains("size 3 x 2, expected 4 x 2"), qPrintable(message));
        // Removes the written artefacts so they do not remain after the run.
        QDir(testsupport::artefactFolder()).removeRecursively();
    }
};

SORVANE_RENDER_TEST_MAIN(TestRenderKit)
#include "tst_renderkit.moc"
