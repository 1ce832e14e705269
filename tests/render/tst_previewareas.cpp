#include <QImage>
#include <QtTest>

#include <new>

#include "model/KAVRect.h"
#include "render/LEDPreviewWork.h"

// Kept previews belong to the area they show for its whole life: an area made later at a
// freed area's address finds none of the freed area's drawings.
class TestPreviewAreas : public QObject
{
    Q_OBJECT

private slots:
    void drawingsAreNotTakenOverAtTheSameAddress()
    {
        LEDPreviewWork work;
        LEDPreviewTurns *turns = work.turns();
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);

        alignas(KAVRect) unsigned char place[sizeof(KAVRect)];
        auto *gone = new (place) KAVRect(8, 8);
        const quint64 goneSerial = gone->serial();
        turns->drawnNow(gone, red);
        QCOMPARE(turns->lastDrawing(gone), red);
        gone->~KAVRect();

        auto *next = new (place) KAVRect(8, 8);
        QCOMPARE(static_cast<void *>(next), static_cast<void *>(gone));
        QVERIFY(next->serial() != goneSerial);
        QVERIFY2(turns->lastDrawing(next).isNull(), "the freed area's drawing is shown for the new one");
        next->~KAVRect();
    }
};

QTEST_MAIN(TestPreviewAreas)
#include "tst_previewareas.moc"
