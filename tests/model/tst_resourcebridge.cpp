/*
 * Tests for KAVResourceBridge, run against a KAVResource rooted in a temporary directory and
 * against screens, programs, areas and items built in memory. The tests cover four things: the
 * page of addresses offered for a catalogue category, parsing of a removal reference, the search
 * for any project place that still names a catalogue item, and rewriting a picture area so it
 * holds one item per reference. Each test slot is fed by a _data table, and the shared resource
 * and settings are created once in initTestCase.
 */
#include <QTemporaryDir>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVResourceBridge.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"
#include "support/ResourceFixtures.h"
#include "support/TestSupport.h"

using resourcefixtures::gifAddress;
using resourcefixtures::numbers;

namespace {

// The refs rows join their parts with this same string, and it is also passed as the separator, so
// each row's text splits back into exactly the parts listed in its after column.
const QString kSep = QStringLiteral("-K)H(V-");

// Returns the content strings of the area's items in list order, so a whole area can be compared
// with one QStringList.
QStringList contents(const KAVRect *area)
{
    QStringList out;
    for (const KAVInfo *item : area->infos)
        out << item->content();
    return out;
}

} // namespace

class TestResourceBridge : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Created once in initTestCase and shared by every slot; its root is the temporary directory,
    // which lives as long as the test object.
    std::unique_ptr<KAVResource> resource;
    // Parented to the test object, so Qt deletes it with the fixture; the screens built in isUsed
    // borrow it.
    KAVSettings *settings = nullptr;

private slots:
    // Runs once before any test slot. The root path gets a trailing slash because the resource is
    // given a directory prefix, not a file.
    void initTestCase()
    {
        resource.reset(new KAVResource(dir.path() + "/"));
        settings = new KAVSettings(QString(), this);
    }

    // Each row gives a reference (category, comma-separated selected indexes, one more field) and
    // a category, and expects a page of 29 addresses plus a final entry listing the page's
    // indexes. Selected indexes inside the page leave the order alone; those past it move to the
    // front in selection order and push the last entries off. For example, gif-40,3-0 ignores 3
    // and gives address 40, then 0..27, and the last entry reads 40,0,1,...,27.
    void resourceImagesPart_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("expected");

        QStringList first29;
        for (int i = 0; i < 29; ++i)
            first29 << gifAddress(i);
        // A reference whose category differs from the type selects nothing, so the page is simply
        // the first 29 addresses.
        QTest::newRow("none selected") << "0-0-0" << "gif"
                                       << (QStringList(first29) << numbers(0, 28).join(','));
        QTest::newRow("selected within the page") << "gif-3,7-0" << "gif"
                                                  << (QStringList(first29) << numbers(0, 28).join(','));
        QStringList with40 = QStringList{gifAddress(40)} + first29.mid(0, 28);
        QTest::newRow("item 40 comes first") << "gif-40,3-0" << "gif"
                                             << (with40 << ("40," + numbers(0, 27).join(',')));
        QStringList with29 = QStringList{gifAddress(29)} + first29.mid(0, 28);
        QTest::newRow("item 29 is past the page") << "gif-29-0" << "gif"
                                                  << (with29 << ("29," + numbers(0, 27).join(',')));
        QStringList two = QStringList{gifAddress(45), gifAddress(30)} + first29.mid(0, 27);
        QTest::newRow("two past the page, in selection order")
            << "gif-45,3,30-0" << "gif" << (two << ("45,30," + numbers(0, 26).join(',')));
        // An index the category lacks keeps its place with an empty address.
        QStringList missing = QStringList{QString()} + first29.mid(0, 28);
        // Index 500 still takes the first place and is listed as 500, but its address is empty,
        // and the page loses item 28 as it would for a real index.
        QTest::newRow("index the category lacks") << "gif-500-0" << "gif"
                                                  << (missing << ("500," + numbers(0, 27).join(',')));
        QStringList colours{"#00ffff", "#00a8fe", "#0ed145", "#c4ff0e", "#3f48cc", "#ff7f27",
                            "#b97a56", "#88001b", "#b83dba", "#ff00ff", "#ffffff", "#ffff00",
                            "#0000ff", "#00ff00", "#ff0000"};
        // This category has only 15 entries, so the page is shorter than 29 and the final entry
        // lists 0..14.
        QTest::newRow("short category") << "0-0-0" << "color"
                                        << (colours << numbers(0, 14).join(','));
        // An unknown category yields one empty string and no addresses.
        QTest::newRow("unknown category") << "0-0-0" << "nosuch" << QStringList{""};
    }
    void resourceImagesPart()
    {
        QFETCH(QString, para);
        QFETCH(QString, type);
        QFETCH(QStringList, expected);
        // A bridge is built for each call on the shared resource; resourceImagesPart keeps no
        // state between rows.
        QCOMPARE(KAVResourceBridge(resource.get()).resourceImagesPart(para, type), expected);
    }

    // Only the exact form type-index with a single numeric index is accepted. A third field, a
    // comma list, a non-number, a missing type or an empty string are all refused.
    void parseRemoval_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("index");
        QTest::newRow("type and index") << "gif-170" << true << "gif" << 170;
        QTest::newRow("type only") << "gif" << false << "" << -1;
        QTest::newRow("a whole reference") << "gif-170-0" << false << "" << -1;
        QTest::newRow("index not a number") << "gif-x" << false << "" << -1;
        QTest::newRow("two indexes") << "gif-3,4" << false << "" << -1;
        QTest::newRow("no type") << "-3" << false << "" << -1;
        QTest::newRow("empty") << "" << false << "" << -1;
    }
    void parseRemoval()
    {
        QFETCH(QString, para);
        QFETCH(bool, ok);
        QFETCH(QString, type);
        QFETCH(int, index);
        // The outputs start as an empty type and -1, which is exactly what the refused rows expect
        // to read back afterwards.
        QString gotType;
        int gotIndex = -1;
        QCOMPARE(KAVResourceBridge::parseRemoval(para, &gotType, &gotIndex), ok);
        QCOMPARE(gotType, type);
        QCOMPARE(gotIndex, index);
    }

    // Every place of a project that names a catalogue item counts, in any screen.
    void isUsed_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("used");
        // The place column names the field that receives the text: program or area background,
        // program or area border, the area's texture field, or the content of the area's only
        // item.
        QTest::newRow("program background") << "programBK" << "gif-3,170-0" << true;
        QTest::newRow("program border") << "programLace" << "gif-170-1-2" << true;
        QTest::newRow("area background") << "areaBK" << "gif-170-2" << true;
        QTest::newRow("area border") << "areaLace" << "gif-170-0-1" << true;
        QTest::newRow("picture item") << "picture" << "gif-170-0" << true;
        // Only picture items count, so the same reference in a caption item is not a use.
        QTest::newRow("caption with the same text") << "caption" << "gif-170-0" << false;
        // Indexes are matched as whole numbers in the comma list, so 17 and 1700 do not match 170.
        QTest::newRow("another index") << "areaBK" << "gif-17,1700-0" << false;
        QTest::newRow("another category") << "areaBK" << "color-170-0" << false;
        QTest::newRow("type key as a prefix") << "areaBK" << "gifs-170-0" << false;
        // Texture text is a bare position counted from 1, so 171 names catalogue index 170 and 170
        // names index 169.
        QTest::newRow("texture position, counted from 1") << "xcz" << "171" << true;
        QTest::newRow("texture of the item before") << "xcz" << "170" << false;
    }
    void isUsed()
    {
        QFETCH(QString, place);
        QFETCH(QString, text);
        QFETCH(bool, used);
        // Texture rows look up the XC catalogue; every other row looks up gif, so that the another
        // category and type-key rows can only fail on the text itself.
        const QString type = place == "xcz" ? "XC" : "gif";

        // Two identically shaped screens are built: one stays untouched as a control, and the
        // other receives the row's text.
        auto unused = std::make_unique<KAVScreen>(settings, 0, true, -1, 64, 32);
        auto screen = std::make_unique<KAVScreen>(settings, 0, true, -1, 64, 32);
        // Each screen gets one program holding one 64x32 area with one item. The item type follows
        // the area type, so the caption row really has a caption item.
        for (KAVScreen *s : {unused.get(), screen.get()}) {
            auto *program = new KAVProgram(s);
            auto *area = new KAVRect(64, 32);
            area->setType(place == "caption" ? KAVInfo::Caption : KAVInfo::Picture);
            area->infos << new KAVInfo(area->type(), 2, area);
            program->addRect(area);
            s->programs << program;
        }
        KAVProgram *program = screen->programs.first();
        KAVRect *area = program->firstRect();
        // Exactly one field of the second screen is set per row; every other field keeps its
        // default.
        if (place == "programBK")
            program->bkPara = text;
        else if (place == "programLace")
            program->lacePara = text;
        else if (place == "areaBK")
            area->bkPara = text;
        else if (place == "areaLace")
            area->lacePara = text;
        else if (place == "xcz")
            area->xczPara = text;
        else
            area->infos.first()->setContent(text);

        // The control screen alone must never report a use, so a true result below can only come
        // from the field set above.
        QVERIFY(!KAVResourceBridge::isUsed({unused.get()}, type, 170));
        // A null entry in the screen list is passed to check that it is skipped, and the control
        // screen in front must not hide a use found on a later screen.
        QCOMPARE(KAVResourceBridge::isUsed({nullptr, unused.get(), screen.get()}, type, 170), used);
    }

    // The area ends with one item per reference; the current item is never one deleted.
    void applyPictureReferences_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("currentBefore"); // -1: an item outside the area
        QTest::addColumn<QString>("refs");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("currentAfter");
        // Traced rows: shrinking from 3 to 2 keeps current item 1; if the current item 2 is
        // dropped, current falls to 0; growing from 1 to 3 makes the last new item current. An
        // empty reference text still leaves one empty item, and an empty part between separators
        // becomes an empty item instead of being skipped.
        QTest::newRow("three to two, current kept") << 3 << 1 << "gif-1-0" + kSep + "gif-7-0"
                                                    << QStringList{"gif-1-0", "gif-7-0"} << 1;
        QTest::newRow("three to two, current dropped") << 3 << 2 << "gif-1-0" + kSep + "gif-7-0"
                                                       << QStringList{"gif-1-0", "gif-7-0"} << 0;
        QTest::newRow("one to three, last current")
            << 1 << 0 << "gif-1-0" + kSep + "gif-2-0" + kSep + "gif-3-0"
            << QStringList{"gif-1-0", "gif-2-0", "gif-3-0"} << 2;
        QTest::newRow("empty area from its placeholder") << 0 << -1 << "gif-4-0"
                                                         << QStringList{"gif-4-0"} << 0;
        QTest::newRow("empty text keeps one empty item") << 2 << 1 << "" << QStringList{""} << 0;
        QTest::newRow("empty parts kept") << 1 << 0 << kSep + "gif-2-0"
                                          << QStringList{"", "gif-2-0"} << 1;
    }
    void applyPictureReferences()
    {
        QFETCH(int, before);
        QFETCH(int, currentBefore);
        QFETCH(QString, refs);
        QFETCH(QStringList, after);
        QFETCH(int, currentAfter);
        KAVRect area(64, 32);
        area.setType(KAVInfo::Picture);
        for (int i = 0; i < before; ++i)
            area.infos << new KAVInfo(KAVInfo::Picture, 2, &area);
        // The outside item belongs to no area; the empty-area row uses it as current to show that
        // the function must switch current to an item of the area.
        KAVInfo outside(KAVInfo::Picture, 2);
        KAVInfo *current = currentBefore < 0 ? &outside : area.infos.at(currentBefore);
        // The items that should survive, recorded before the call, because existing items are
        // reused in order rather than replaced.
        const QList<KAVInfo *> kept = area.infos.mid(0, after.size());

        // The return value is the index of the new current item, and current is rewritten through
        // the pointer to that same item.
        const int position = KAVResourceBridge::applyPictureReferences(&area, refs, kSep, 12, &current);
        QCOMPARE(contents(&area), after);
        QCOMPARE(position, currentAfter);
        QCOMPARE(current, area.infos.at(currentAfter));
        // The pointer comparison proves that the surviving items are the same objects, not new
        // items with equal content.
        QCOMPARE(area.infos.mid(0, kept.size()), kept);
        // Every item, reused or new, must be a picture item whose parent is this area.
        for (const KAVInfo *item : area.infos) {
            QCOMPARE(item->type(), int(KAVInfo::Picture));
            QCOMPARE(item->parent(), &area);
        }
        // Picture paths follow the new contents.
        if (after.first() == "gif-1-0")
            QCOMPARE(area.infos.first()->picturePath(), QString(":background/gif/b02.gif"));
    }
};

SORVANE_TEST_MAIN(TestResourceBridge)
#include "tst_resourcebridge.moc"
