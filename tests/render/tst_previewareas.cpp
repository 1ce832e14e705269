#include <QImage>
#include <QtTest>

#include <new>

#include "model/KAVRect.h"
#include "render/LEDPreviewWork.h"
#include "render/LEDWatchedAreas.h"

// Kept previews belong to the area they show for its whole life: an area made later at a
// freed area's address finds none of the freed area's drawings, and an area's end lets go of
// what was kept for it once.
class TestPreviewAreas : public QObject
{
    Q_OBJECT

private slots:
    void drawingsAreNotTakenOverAtTheSameAddress()
    {
        LEDPreviewWork work;
        LEDWindowThreadPreviews *slices = work.windowThreadPreviews();
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);

        alignas(KAVRect) unsigned char place[sizeof(KAVRect)];
        auto *gone = new (place) KAVRect(8, 8);
        const quint64 goneSerial = gone->serial();
        slices->drawnNow(gone, red);
        QCOMPARE(slices->lastDrawing(gone), red);
        gone->~KAVRect();

        auto *next = new (place) KAVRect(8, 8);
        QCOMPARE(static_cast<void *>(next), static_cast<void *>(gone));
        QVERIFY(next->serial() != goneSerial);
        QVERIFY2(slices->lastDrawing(next).isNull(), "the freed area's drawing is shown for the new one");
        next->~KAVRect();
    }

    // Each area's end is told once, by its serial, however often it was watched; after
    // clear() no end is told, and an area watched again afterwards is followed again.
    void anAreasEndIsToldOnce()
    {
        QList<quint64> gone;
        LEDWatchedAreas areas([&gone](quint64 serial) { gone << serial; });
        auto *first = new KAVRect(8, 8);
        auto *second = new KAVRect(8, 8);
        const quint64 firstSerial = first->serial();
        areas.watch(first);
        areas.watch(first);
        areas.watch(second);
        QCOMPARE(areas.count(), 2);
        delete first;
        QCOMPARE(gone, QList<quint64>{firstSerial});
        QCOMPARE(areas.count(), 1);

        areas.clear();
        QCOMPARE(areas.count(), 0);
        auto *third = new KAVRect(8, 8);
        areas.watch(third);
        delete second;
        QCOMPARE(gone, QList<quint64>{firstSerial});
        const quint64 thirdSerial = third->serial();
        delete third;
        QCOMPARE(gone, (QList<quint64>{firstSerial, thirdSerial}));
    }

    // The window thread's drawings of an area go with the area; cleared, nothing of the
    // areas drawn before is kept.
    void drawingsGoWithTheirArea()
    {
        LEDPreviewWork work;
        LEDWindowThreadPreviews *slices = work.windowThreadPreviews();
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        KAVRect kept(8, 8);
        slices->drawnNow(&kept, red);
        {
            KAVRect ended(8, 8);
            slices->setDeferring(true);
            slices->drawLater(&ended, QStringLiteral("id"), [red] { return red; });
            slices->setDeferring(false);
        } // ended before its turn: nothing is drawn for it
        int drawn = 0;
        connect(slices, &LEDWindowThreadPreviews::drawn, this, [&drawn] { ++drawn; });
        slices->finishAll();
        QCOMPARE(drawn, 0);
        QCOMPARE(slices->lastDrawing(&kept), red);
        work.clear();
        QVERIFY(slices->lastDrawing(&kept).isNull());
    }
};

QTEST_MAIN(TestPreviewAreas)
#include "tst_previewareas.moc"
