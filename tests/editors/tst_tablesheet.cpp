/*
 * Follows the table model held by a sheet item as it leaves the editor. Its edits must show in the
 * item's content text, in a copied area, in a cloned screen and after a JSON round trip. The
 * picture printSheet writes must also match what drawTable draws for the part of the area inside
 * its border. KAVTableModel::of gives the model of a KAVInfo item, and one KAVSettings made in
 * initTestCase feeds the fixtures and the JSON reader.
 */
#include <QJsonDocument>
#include <QQmlEngine>

#include "editors/KAVTableModel.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenJson.h"
#include "model/KAVSettings.h"
#include "support/ManagerFixture.h"
#include "support/RenderSupport.h"
#include "support/ScreenFixtures.h"
#include "support/TestSupport.h"

namespace {

// Returns the first rect whose type is Sheet, searching the screen's programs in order, or null
// when none holds one.
KAVRect *sheetArea(KAVScreen *screen)
{
    for (KAVProgram *p : screen->programs)
        for (int i = 0; i < p->rectCount(); ++i)
            if (p->rect(i)->type() == KAVInfo::Sheet)
                return p->rect(i);
    return nullptr;
}

// The edits an operator makes in the table editor, on the model itself.
void editTable(KAVTableModel *m)
{
    // Two rows go in at the top and a column at the end, then come text with a non-ASCII character
    // to test the UTF-8 path, a background by colour name, a 2 x 2 merge given by its corners, and
    // a taller row.
    m->addRow(0, 2);
    m->addColumn(-1, 1);
    m->setData(m->index(0, 0), QStringLiteral("edited ✓"));
    m->setData(m->index(1, 2), QStringLiteral("#00ff00"), Qt::BackgroundRole);
    m->mergeCells({m->index(2, 0), m->index(3, 1)});
    m->setRowHeight(1, 30);
}

} // namespace

class TestTableSheet : public QObject
{
    Q_OBJECT
private:
    // Made with the test object as its parent, so Qt deletes it along with the test.
    KAVSettings *m_settings = nullptr;

private slots:
    void initTestCase() { m_settings = new KAVSettings(QString(), this); }

    // The table as the editor left it reaches every text form of its item.
    void editedTablesTravelWithTheirArea()
    {
        std::unique_ptr<KAVScreen> screen(fixtures::makeScreen(m_settings, 2, false, 1, 6, 5));
        KAVRect *area = sheetArea(screen.get());
        QVERIFY(area);
        KAVInfo *item = area->infos.first();
        editTable(KAVTableModel::of(item));
        const QByteArray edited = KAVTableModel::of(item)->documentData();
        // The item's content is already the model's document as UTF-8, with no save step in
        // between.
        QCOMPARE(item->content(), QString::fromUtf8(edited));

        KAVRect copy(64, 32);
        copy.copyFrom(*area);
        QCOMPARE(KAVTableModel::of(copy.infos.first())->documentData(), edited);

        std::unique_ptr<KAVScreen> clone(screen->clone());
        QCOMPARE(KAVTableModel::of(sheetArea(clone.get())->infos.first())->documentData(), edited);

        const QJsonObject json = KAVScreenJson::screenToJson(screen.get());
        KAVScreenJson reader(m_settings);
        KAVScreenJson::ReadResult r = reader.readScreenJson(json);
        QCOMPARE(r.status, KAVScreenJson::Ok);
        QCOMPARE(KAVTableModel::of(sheetArea(r.screen.get())->infos.first())->documentData(), edited);

        // A later edit is seen by the next text form.
        KAVTableModel::of(item)->setData(KAVTableModel::of(item)->index(0, 1), QStringLiteral("again"));
        KAVRect second(64, 32);
        second.copyFrom(*area);
        QCOMPARE(KAVTableModel::of(second.infos.first())->data(KAVTableModel::of(second.infos.first())->index(0, 1)).toString(),
                 QStringLiteral("again"));
    }

    // Inside a 2-pixel border the table is drawn 4 pixels narrower and lower than the
    // area, and the picture is cut to the area's full width.
    void printSheetDrawsInsideTheBorder()
    {
        testsupport::registerBuiltInFonts();
        QQmlEngine engine;
        auto m = testsupport::freshManager(&engine);
        m->setScreenWidth(256);
        m->setScreenHeight(128);
        QCOMPARE(m->printSheet(QString()), QString()); // the current item is no sheet
        // The item added with the new rect must be a sheet, which the next check confirms.
        QVERIFY(m->addRect(9));
        KAVRect *area = m->currentRect();
        QVERIFY(m->currentInfo() && m->currentInfo()->type() == KAVInfo::Sheet);
        area->geometry = QRect(0, 0, 120, 60);
        const QString lace = QStringLiteral("lace-lace/02002003.bmp-1-2");
        QCOMPARE(m->laceHeight(lace), 2);
        area->lacePara = lace;
        KAVTableModel *table = KAVTableModel::of(m->currentInfo());
        // 116 = 120 - 2 x 2, the area width less the 2-pixel border on both sides.
        table->setRectWidth(116);
        m->currentInfo()->setCurrentPage(0);

        testsupport::QueuedRandom random({70});
        const QString path = m->printSheet(QString());
        QCOMPARE(path, KAVPaths::applicationFolder() + "stPreview2.png");
        const QImage printed(path);
        QVERIFY(!printed.isNull());
        QCOMPARE(printed.size(), QSize(120, 56));
        QCOMPARE(table->rectWidth(), 116);
        // After printing, the model's height is the area height less twice the border, 60 - 4 =
        // 56.
        QCOMPARE(table->rectHeight(), 56);
        QImage direct;
        int h = 56;
        table->drawTable(direct, 116, h, m->currentInfo()->showStyle(), 0);
        QCOMPARE(direct.width(), table->tableSize().width());
        // QImage::copy fills any part outside the source image with zeros, so the expected picture
        // is the drawn table cut or padded to the area's 120-pixel width.
        const QImage expected = direct.copy(0, 0, 120, direct.height());
        QCOMPARE(printed.convertToFormat(QImage::Format_ARGB32), expected);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestTableSheet)
#include "tst_tablesheet.moc"
