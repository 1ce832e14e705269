/*
 * Draws a KAVTableModel sheet through LEDImageDrawer in send and preview mode and checks frame
 * counts, output sizes, page counts and pixels against the model's own drawTable image. sheetItem
 * builds the tall test table, wholeTable renders it once, and each slot compares the drawers'
 * output with parts of that image or with its lit area.
 */
#include <QtTest>

#include <memory>

#include "editors/KAVTableModel.h"
#include "model/KAVInfo.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"

// Sheet areas: a table 150 rows high in an area 64 rows high gives three frames, a send
// image of 192 rows and a preview of 64; the current page clamp; continuous effects.

namespace {

// Background argument passed unchanged to every drawArea and drawSheet call.
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");

// 7 rows (6 of 20, one of 22) and 3 columns of 20 with 1-pixel grid lines: 64 x 150.
std::unique_ptr<KAVInfo> sheetItem(int effect)
{
    auto item = std::make_unique<KAVInfo>(KAVInfo::Sheet, renderfixtures::kLanguage);
    KAVTableModel *model = KAVTableModel::of(item.get());
    // Six rows of 20 and one of 22 make 142, plus 8 grid lines for 7 rows give 150; three columns
    // of 20 plus 4 lines give 64.
    model->newSheet(7, 3);
    for (int r = 0; r < 7; ++r)
        model->setRowHeight(r, r == 6 ? 22 : 20);
    model->colWidths() = {20, 20, 20};
    // Row r colours the cell in column r % 3, so each page's pixels differ from the others'.
    for (int r = 0; r < 7; ++r)
        model->setData(model->index(r, r % 3), QColor(r * 30, 255 - r * 30, 100), Qt::BackgroundRole);
    item->setShowStyle(effect);
    return item;
}

QImage wholeTable(KAVInfo *item)
{
    QImage whole;
    int t = 64;
    // The whole table drawn in one image with the item's show style is the reference the slots
    // compare the drawers' output with.
    KAVTableModel::of(item)->drawTable(whole, 64, t, item->showStyle(), -1);
    // Converted so that pixel comparisons do not depend on the format drawTable produces.
    return whole.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class SheetTest : public QObject
{
    Q_OBJECT
private slots:
    void pagesOfATallTable()
    {
        auto item = sheetItem(0);
        QCOMPARE(KAVTableModel::of(item.get())->tableSize(), QSize(64, 150));
        const QImage whole = wholeTable(item.get());
        LEDImageDrawer send(true);
        QImage out;
        // 150 rows in a 64-row area need ceil(150 / 64) = 3 frames, stacked into 3 x 64 = 192
        // rows.
        QVERIFY(send.drawArea(QRect(0, 0, 64, 64), item.get(), kNoBackground, QStringLiteral("0-0-0"),
                              QStringLiteral("0-0-0"), 64, 64, &out));
        QCOMPARE(send.frameCount(), 3);
        QCOMPARE(out.size(), QSize(64, 192));
        QCOMPARE(item->pageCount(), 3);
        QCOMPARE(out.copy(0, 0, 64, 150), whole);
        // Rows 150 to 191 lie below the table and must stay black.
        for (int y = 150; y < 192; ++y)
            QCOMPARE(out.pixel(5, y), qRgb(0, 0, 0));

        LEDImageDrawer preview(false);
        // Page 1 of the preview is rows 64 to 127 of the whole table.
        item->setCurrentPage(1);
        QVERIFY(preview.drawSheet(QRect(0, 0, 64, 64), item.get(), kNoBackground, &out));
        QCOMPARE(out.size(), QSize(64, 64));
        QCOMPARE(out.convertToFormat(QImage::Format_ARGB32), whole.copy(0, 64, 64, 64));
    }

    // Page 5 of 3: the drawing of that call gets page 5, the item keeps page 2 after it.
    void currentPageClamp()
    {
        auto item = sheetItem(0);
        item->setCurrentPage(5);
        LEDImageDrawer preview(false);
        QImage out;
        QVERIFY(preview.drawSheet(QRect(0, 0, 64, 64), item.get(), kNoBackground, &out));
        QCOMPARE(item->currentPage(), 2);
        QCOMPARE(item->pageCount(), 3);
    }

    void continuousEffects_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<QSize>("sendSize");
        QTest::addColumn<int>("pageCount");
        // 17 and 18 add the 2-row strip below a table at least as high as the area; 19 and 20
        // keep the area's height.
        QTest::newRow("up") << 17 << QSize(64, 152) << 3;
        QTest::newRow("down") << 18 << QSize(64, 152) << 3;
        QTest::newRow("left") << 19 << QSize(64, 64) << 1;
        QTest::newRow("right") << 20 << QSize(64, 64) << 1;
    }
    void continuousEffects()
    {
        QFETCH(int, effect);
        QFETCH(QSize, sendSize);
        QFETCH(int, pageCount);
        auto item = sheetItem(effect);
        LEDImageDrawer send(true);
        QImage out;
        QVERIFY(send.drawSheet(QRect(0, 0, 64, 64), item.get(), kNoBackground, &out));
        // A continuous effect gives one frame, whether or not the table is taller than the area.
        QCOMPARE(send.frameCount(), 1);
        QCOMPARE(out.size(), sendSize);
        QCOMPARE(item->pageCount(), pageCount);
    }

    // A table narrower and lower than the area stands in its middle.
    void smallTableIsCentred()
    {
        auto item = std::make_unique<KAVInfo>(KAVInfo::Sheet, renderfixtures::kLanguage);
        KAVTableModel::of(item.get())->newSheet(1, 1);
        KAVTableModel::of(item.get())->setRowHeight(0, 8);
        KAVTableModel::of(item.get())->colWidths() = {8};
        item->setShowStyle(0);
        LEDImageDrawer send(true);
        QImage out;
        QVERIFY(send.drawSheet(QRect(0, 0, 30, 20), item.get(), kNoBackground, &out));
        QCOMPARE(out.size(), QSize(30, 20));
        QCOMPARE(send.frameCount(), 1);
        QImage whole;
        int t = 20;
        KAVTableModel::of(item.get())->drawTable(whole, 30, t, 0, -1);
        // Bounding box of the pixels whose colour is not black, alpha ignored.
        auto litBox = [](const QImage &image) {
            QRect lit;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((image.pixel(x, y) & 0xffffff) != 0)
                        lit |= QRect(x, y, 1, 1);
            return lit;
        };
        QVERIFY(whole.width() < 30 && whole.height() < 20);
        // A table w wide is shifted by (30 - w) / 2 rounded down, and likewise in height, so its
        // lit box must move by exactly that amount.
        QCOMPARE(litBox(out),
                 litBox(whole).translated((30 - whole.width()) / 2, (20 - whole.height()) / 2));
    }

    void emptySheetsAndEmptyAreas()
    {
        auto item = sheetItem(0);
        LEDImageDrawer send(true);
        QImage out;
        QVERIFY(send.drawSheet(QRect(0, 0, 64, 64), item.get(), kNoBackground, &out));
        // The same send drawer is reused: the empty sheet must reset the frame count from 3 to 1
        // and still fill the whole 64 by 64 area.
        QCOMPARE(send.frameCount(), 3);
        auto empty = std::make_unique<KAVInfo>(KAVInfo::Sheet, renderfixtures::kLanguage);
        KAVTableModel::of(empty.get())->newSheet(0, 0);
        QVERIFY(send.drawSheet(QRect(0, 0, 64, 64), empty.get(), kNoBackground, &out));
        QCOMPARE(send.frameCount(), 1);
        QCOMPARE(out.size(), QSize(64, 64));
        QImage untouched(2, 2, QImage::Format_ARGB32);
        untouched.fill(Qt::blue);
        QImage kept = untouched;
        // A negative width or a zero height returns false and must leave the given image as it
        // was.
        QVERIFY(!send.drawSheet(QRect(0, 0, -1, 64), item.get(), kNoBackground, &kept));
        QVERIFY(!send.drawSheet(QRect(0, 0, 64, 0), item.get(), kNoBackground, &kept));
        QCOMPARE(kept, untouched);
    }
};

QTEST_MAIN(SheetTest)
#include "tst_sheet.moc"
