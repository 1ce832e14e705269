#include <QQmlApplicationEngine>

#include "app/LEDManager.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "model/KAVRect.h"
#include "render/LEDImageDrawer.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// A dial area with date and week lines is never smaller than the face those lines fit in:
// at that size the lines stay clear of the marks and of the hands' tails, and the editor
// neither makes nor lets the operator drag a smaller area.

namespace {

bool lit(QRgb p) { return qAlpha(p) != 0 && (p & 0xffffff) != 0; }

} // namespace

class TestDialMinimum : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;

private slots:
    void cleanup() { KAVClock::reset(); }

    void linesClearOfMarksAndHands_data()
    {
        QTest::addColumn<int>("dateStyle");
        QTest::addColumn<int>("weekStyle");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("markStyle"); // of the 12, 3, 6 and 9 marks; the others are bars
        QTest::newRow("long date and Chinese week, 16 px, dots") << 8 << 1 << 16 << 0;
        QTest::newRow("month and day, English week, 12 px, bars") << 1 << 2 << 12 << 1;
        QTest::newRow("short date alone, 9 px, numerals") << 4 << 0 << 9 << 2;
        QTest::newRow("week alone, 16 px, Roman numerals") << 0 << 1 << 16 << 3;
    }
    void linesClearOfMarksAndHands()
    {
        QFETCH(int, dateStyle);
        QFETCH(int, weekStyle);
        QFETCH(int, fontSize);
        QFETCH(int, markStyle);
        auto m = testsupport::freshManager(&engine);
        m->setMainViewEdition(2);
        m->setScreenWidth(512);
        m->setScreenHeight(512);
        m->clearRect();
        QVERIFY(m->addRect(KAVInfo::Dial));
        m->setInfoDial369Style(markStyle);
        m->setInfoDialOtherStyle(1);
        m->setInfoDialDateFontSize(fontSize);
        m->setInfoDialWeekFontSize(fontSize);
        m->setInfoDialDateStyle(dateStyle);
        m->setInfoDialWeekStyle(weekStyle);
        KAVInfo *item = m->currentInfo();
        QVERIFY(item && item->type() == KAVInfo::Dial);

        // The operator drags the area down to 16 × 16 and to a flat strip: it keeps the
        // size the dial needs.
        const QSize minimum = m->currentRect()->minSize;
        QVERIFY(minimum.width() > 16 && minimum.height() > 16);
        QVERIFY(m->currentRect()->geometry.width() >= minimum.width());
        QVERIFY(m->currentRect()->geometry.height() >= minimum.height());
        const QString pictures = qEnvironmentVariable("SORVANE_DIAL_PICTURES");
        for (const QSize &asked : {QSize(16, 16), QSize(64, 32), QSize(128, 64), QSize(128, 128), QSize(256, 256)}) {
            m->setRectRect(0, 0, asked.width(), asked.height());
            const QRect g = m->currentRect()->geometry;
            if (!pictures.isEmpty()) {
                LEDImageDrawer preview(false);
                QImage shown;
                preview.drawDial(QRect(QPoint(0, 0), g.size()), item, QStringLiteral("0-0-0-K)H(V-0"), &shown);
                shown.scaled(shown.size() * 3).save(QStringLiteral("%1/%2 asked %3x%4.png").arg(pictures, QTest::currentDataTag()).arg(asked.width()).arg(asked.height()));
            }
            QVERIFY2(g.width() >= minimum.width() && g.height() >= minimum.height(),
                     qPrintable(QStringLiteral("%1x%2 asked, %3x%4 kept, %5x%6 needed")
                                    .arg(asked.width()).arg(asked.height()).arg(g.width())
                                    .arg(g.height()).arg(minimum.width()).arg(minimum.height())));
        }

        // At that size the lines' rectangles hold no pixel of a mark and, with every hand
        // pointing up (their tails down), none of a hand.
        const QSize side = minimum;
        KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(0, 0, 0), Qt::LocalTime));
        item->setHourColor(QStringLiteral("#0000ff"));
        item->setMinuteColor(QStringLiteral("#0000ff"));
        item->setSecondColor(QStringLiteral("#0000ff"));
        LEDImageDrawer sender(true);
        QImage dial;
        QVERIFY(sender.drawDial(QRect(QPoint(0, 0), side), item, QStringLiteral("0-0-0-K)H(V-0"), &dial));
        QCOMPARE(dial.size(), side);
        QVector<QRect> lines;
        for (const LEDTextPiece &piece : sender.sensorPieces)
            lines.append(piece.rect);
        QVERIFY(!lines.isEmpty());
        QImage face(side, QImage::Format_ARGB32);
        sender.drawDialFace(&face, side.width() / 2, item);
        for (const QRect &r : qAsConst(lines)) {
            QVERIFY2(dial.rect().contains(r), qPrintable(QStringLiteral("line at %1,%2 %3x%4")
                                                            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    QVERIFY2(!lit(face.pixel(x, y)),
                             qPrintable(QStringLiteral("a mark at %1,%2 in a line of a %3x%4 dial").arg(x).arg(y).arg(side.width()).arg(side.height())));
                    QVERIFY2((dial.pixel(x, y) & 0xffffff) != 0x0000ff,
                             qPrintable(QStringLiteral("a hand at %1,%2 in a line of a %3x%4 dial").arg(x).arg(y).arg(side.width()).arg(side.height())));
                }
            }
        }
    }
};

SORVANE_NETWORK_TEST_MAIN(TestDialMinimum)
#include "tst_dialminimum.moc"
