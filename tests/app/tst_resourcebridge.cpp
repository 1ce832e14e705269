/*
 * Tests, on a real LEDManager made fresh for each test, the members that QML pickers and panels
 * use to read, select, import and remove catalogue resources. Most calls go through callByName,
 * which finds a member by name and parameter count in the meta-object and invokes it with its
 * arguments converted, so a member QML cannot see fails the test. The helpers turn the current
 * area into a picture area and import pictures through ImageMagick into the catalogue's download
 * folder. The removal test then builds a second KAVResource over that folder to check what a later
 * start would see.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QMetaMethod>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>

#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVParaTransform.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "support/SignalRecorder.h"
#include "support/ManagerFixture.h"
#include "support/ResourceFixtures.h"
#include "support/TestSupport.h"

using resourcefixtures::gifAddress;
using resourcefixtures::numbers;

namespace {

// Joins several picture references into one text: setResSelected splits on it, and
// openResourceImagesSelectorMsg sends the current contents joined by it.
const QString kSep = QStringLiteral("-K)H(V-");

// Calls a member the way QML does: by name, with the arguments converted to its
// parameter types. Fails the test when no member of that name and arity exists.
QVariant callByName(QObject *target, const QByteArray &name, const QVariantList &args, bool *found)
{
    *found = false;
    const QMetaObject *mo = target->metaObject();
    // Signals, slots and invokables of the class and its bases are all scanned. The first member
    // whose name and parameter count match is used; any later one with the same arity is never
    // tried.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        if (method.name() != name || method.parameterCount() != args.size())
            continue;
        QVariantList converted = args;
        // At most four arguments are passed on; entries past args.size() stay default-constructed
        // and count as absent to invoke.
        QGenericArgument a[4];
        for (int p = 0; p < args.size(); ++p) {
            // convert rewrites the copy in place to the parameter's type. If it fails, found stays
            // false and byName fails on the member name, the same as when no member matches.
            if (!converted[p].convert(method.parameterType(p)))
                return QVariant();
            // The argument points into the list named converted, which stays alive until invoke
            // returns. A temporary here would leave a dangling pointer.
            a[p] = QGenericArgument(converted.at(p).typeName(), converted.at(p).constData());
        }
        // The result is built with the member's return type so that invoke can write straight into
        // its storage.
        QVariant result(method.returnType(), nullptr);
        const bool ok = method.invoke(target, Qt::DirectConnection,
                                      QGenericReturnArgument(method.typeName(), result.data()),
                                      a[0], a[1], a[2], a[3]);
        *found = ok;
        // found reports whether the call went through, not merely that a member of that name
        // matched.
        return result;
    }
    return QVariant();
}

// SHA-256 of a file's whole contents. A file that cannot be opened gives an empty array.
QByteArray sha(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The members through which the pickers and panels reach the resource catalogue, on a
// real LEDManager.
class TestResourceBridgeApp : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;
    QTemporaryDir sources;

    // Reached through the static instance rather than through m, so it is the same object the
    // manager reads.
    KAVResource *catalogue() const { return KAVResource::instance(); }

    // The current area becomes a picture area with those contents.
    KAVRect *pictureArea(const QStringList &refs)
    {
        // The current area's old items are dropped and replaced by one picture item per reference,
        // each parented to the area.
        KAVRect *area = m->currentRect();
        area->setType(KAVInfo::Picture);
        area->clearInfos();
        for (const QString &ref : refs) {
            auto *item = new KAVInfo(KAVInfo::Picture, 2, area);
            item->setContent(ref);
            area->infos << item;
        }
        // Reselects the area by its own index after its items were replaced. The tests then read
        // currentInfo() and infoIndex() against the new items.
        m->setShowRectIndex(m->rectIndex());
        return area;
    }

    static QStringList contents(const KAVRect *area)
    {
        QStringList out;
        for (const KAVInfo *item : area->infos)
            out << item->content();
        return out;
    }

    // Imports a picture as the import does: ImageMagick makes it, it is copied into the
    // user-resource folder under a number and appended to "gif" as imported (origin 2).
    int importPicture(const QString &colour, const QString &number, QString *source)
    {
        *source = sources.path() + "/" + number + "-source.png";
        // Runs ImageMagick's convert synchronously to make a 40x20 PNG of one colour. A nonzero
        // exit code, or a negative one when the program cannot start or crashes, gives -1.
        const int rc = QProcess::execute("convert", {"-size", "40x20", "xc:" + colour, *source});
        if (rc != 0)
            return -1;
        // downloadFolder() is used as a prefix without adding a separator, so it ends in one.
        const QString copy = catalogue()->downloadFolder() + number + ".png";
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(copy);
        if (!QFile::copy(*source, copy))
            return -1;
        // Returns the new position in "gif". Origin 2 marks the picture as imported, which is what
        // removeImportedImage later accepts.
        return catalogue()->appendResource(catalogue()->backgroundTypeIndex("gif"), number + ".png", 2);
    }

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
        QVERIFY(m->currentRect());
    }
    void cleanup() { m.reset(); }

    // The members QML calls, by name, on the catalogue as the program brings it.
    void byName_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QVariant>("expected");

        const auto row = [](const char *tag, const char *member, const QVariantList &args,
                            const QVariant &expected) {
            QTest::newRow(tag) << QByteArray(member) << args << expected;
        };
        // Rows 134 to 140 show that only a reference naming a built-in border or a picture list
        // yields a path. With a list, only the first index counts, so "gif-4,9-0" gives the
        // address of item 4. Off, two-field and empty texts give an empty string.
        row("first path of none", "firstResImagePath", {"0-0-0"}, QString());
        row("first path of a border that is off", "firstResImagePath", {"0-01001004.bmp-1-2"}, QString());
        row("first path of two fields", "firstResImagePath", {"gif-5"}, QString());
        row("first path of a built-in border", "firstResImagePath", {"lace-lace/01001004.bmp-1-2"},
            QString("lace/01001004.bmp"));
        row("first path of two pictures", "firstResImagePath", {"gif-4,9-0"}, gifAddress(4));
        row("first path of an empty text", "firstResImagePath", {""}, QString());
        row("addresses of two pictures", "transResImageToQml", {"gif-0,1-0"},
            QString("background/gif/b01.gif,background/gif/b02.gif"));
        row("addresses of none", "transResImageToQml", {"0-0-0"}, QString());
        row("addresses of two fields", "transResImageToQml", {"gif-1"}, QString());
        // Rows 145 to 157 show that older numbered forms (1, 3 and 5) become named categories, and
        // unknown names become "0-0-0". Form 2 and an index past the category's end also become
        // "0-0-0". Texts already in the current form come back unchanged.
        row("template with two colours", "transformBKPara", {"1-3-010010-4-2"}, QString("simple-2-lime,cyan-4-2"));
        row("template without colours", "transformBKPara", {"1-3-000000-4-2"}, QString("simple-2-red-4-2"));
        row("monochrome", "transformBKPara", {"3-a05-1"}, QString("color-4-1"));
        row("colourful by name", "transformBKPara", {"3-b02.gif-0"}, QString("gif-1-0"));
        row("unknown name", "transformBKPara", {"3-zz.gif-0"}, QString("0-0-0"));
        row("plain colour", "transformBKPara", {"5-#00ff00"}, QString("bkclr-#00ff00"));
        row("numbered form 2", "transformBKPara", {"2-1-1"}, QString("0-0-0"));
        row("index past the category", "transformBKPara", {"gif-500-0"}, QString("0-0-0"));
        row("none", "transformBKPara", {"0-0-0"}, QString("0-0-0"));
        row("current form", "transformBKPara", {"gif-3-0"}, QString("gif-3-0"));
        row("older border", "transformLacePara", {"1-01001004.bmp-1-2"}, QString("lace-lace/01001004.bmp-1-2"));
        row("border off", "transformLacePara", {"0-0-0-0"}, QString("0-0-0-0"));
        row("built-in border", "transformLacePara", {"lace-lace/02002001.bmp-0-0"}, QString("lace-lace/02002001.bmp-0-0"));
        row("category 2", "backgroundType", {2}, QString("gif"));
        row("category 99", "backgroundType", {99}, QString());
        row("category -1", "backgroundType", {-1}, QString());
        // "gif" sits at category index 2, the inverse of backgroundType(2) two rows above. An
        // unknown name gives -1.
        row("index of gif", "backgroundTypeIndex", {"gif"}, 2);
        row("index of none", "backgroundTypeIndex", {"0"}, -1);
        // The internal category names, unlike the translated names of the resourceTypes property.
        row("real types", "resourceTypesReal", {}, QStringList{"simple", "color", "gif"});

        QStringList first29;
        // Addresses of gif items 0 to 28, which make up one page of 29.
        for (int i = 0; i < 29; ++i)
            first29 << gifAddress(i);
        // A page is 29 addresses followed by one text of their comma-joined indices. With a
        // selection, its first index is moved to the front and only 28 page items follow. For
        // "gif-40,3-0", item 40 leads, items 0 to 27 follow (3 keeps its place), and the index
        // text starts with "40,".
        row("first page", "resourceImagesPart", {"0-0-0", "gif"},
            QStringList(first29) << numbers(0, 28).join(','));
        row("item 40 first", "resourceImagesPart", {"gif-40,3-0", "gif"},
            QStringList{gifAddress(40)} + first29.mid(0, 28) << "40," + numbers(0, 27).join(','));
        row("item 29 first", "resourceImagesPart", {"gif-29-0", "gif"},
            QStringList{gifAddress(29)} + first29.mid(0, 28) << "29," + numbers(0, 27).join(','));
    }
    void byName()
    {
        QFETCH(QByteArray, member);
        QFETCH(QVariantList, args);
        QFETCH(QVariant, expected);
        bool found = false;
        // Members are called on the manager, which passes them on to the catalogue.
        const QVariant got = callByName(m.get(), member, args, &found);
        QVERIFY2(found, member.constData());
        QCOMPARE(got, expected);
    }

    // The background lists on a catalogue without downloads, and the category names.
    void listsAndNames()
    {
        bool found = false;
        const QStringList gif = callByName(m.get(), "resourceImages", {"gif"}, &found).toStringList();
        QVERIFY(found);
        // At least the 168 built-in pictures; imports left in the download folder may add more.
        QVERIFY(gif.size() >= 168);
        QCOMPARE(gif.first(), gifAddress(0));
        // moc lists a member with a defaulted parameter once per arity. The empty argument list
        // therefore reaches the short form, which must match the catalogue's default listing.
        QCOMPARE(callByName(m.get(), "resourceImages", {}, &found).toStringList().size(),
                 catalogue()->resourceImages("", 0).size());

        QCOMPARE(m->property("resourceTypes").toStringList(),
                 QStringList({"Simple", "Monochrome", "Colorful"}));
        // Each type string is read from a bkPara: a "gif" reference gives the colourful name,
        // "color" the monochrome name, and "0-0-0" gives "None".
        m->currentRect()->bkPara = "gif-3-0";
        m->currentProgram()->bkPara = "0-0-0";
        QCOMPARE(m->property("resourceTypeString").toString(), QString("Colorful"));
        QCOMPARE(m->property("programResourceTypeString").toString(), QString("None"));
        m->currentProgram()->bkPara = "color-2-0";
        QCOMPARE(m->property("programResourceTypeString").toString(), QString("Monochrome"));
        // The names follow the operator's language, and QML is told so.
        SignalRecorder rec(m.get());
        // Index 12 switches the names to Chinese. The list signal fires exactly once, and the
        // string signals at least once each.
        m->setLanguageIndex(12);
        QCOMPARE(rec.count("resourceTypesChanged"), 1);
        QVERIFY(rec.count("resourceTypeStringChanged") >= 1);
        QVERIFY(rec.count("programResourceTypeStringChanged") >= 1);
        QCOMPARE(m->property("resourceTypes").toStringList(),
                 QStringList({"简易背景", "纯色背景", "炫酷背景"}));
        QCOMPARE(m->property("resourceTypeString").toString(), QString("炫酷背景"));
        m->setLanguageIndex(2);
    }

    void setResSelected()
    {
        SignalRecorder rec(m.get());
        m->setResSelected(0, "3,4");
        // Selector indices 0 and 1 only emit the change with their arguments; the area's items are
        // left alone.
        QCOMPARE(rec.names(), QStringList{"resourceSelectedImageIndexChanged"});
        QCOMPARE(rec.entries().first().args, (QVariantList{0, QString("3,4")}));
        rec.clear();
        m->setResSelected(1, "7");
        QCOMPARE(rec.names(), QStringList{"resourceSelectedImageIndexChanged"});
        QCOMPARE(rec.entries().first().args, (QVariantList{1, QString("7")}));

        // Three items to two.
        KAVRect *area = pictureArea({"gif-0-0", "gif-2-0", "gif-4-0"});
        // The current item is the third one, which is dropped when three items become two. The
        // current item must still belong to the area, and infoIndex must match its position.
        m->setShowInfoIndex(2);
        rec.clear();
        m->setResSelected(2, "gif-1-0" + kSep + "gif-7-0");
        QCOMPARE(contents(area), QStringList({"gif-1-0", "gif-7-0"}));
        QVERIFY(area->infos.contains(m->currentInfo()));
        QCOMPARE(area->infos.indexOf(m->currentInfo()), m->infoIndex());
        QVERIFY(rec.count("refreshInfoList") >= 1);

        // One item to five: four new picture items, the last current.
        area = pictureArea({"gif-0-0"});
        m->setResSelected(2, QStringList({"gif-1-0", "gif-2-0", "gif-3-0", "gif-4-0", "gif-5-0"}).join(kSep));
        QCOMPARE(contents(area), QStringList({"gif-1-0", "gif-2-0", "gif-3-0", "gif-4-0", "gif-5-0"}));
        QCOMPARE(m->currentInfo(), area->infos.last());
        QCOMPARE(m->infoIndex(), 4);
        for (const KAVInfo *item : area->infos)
            QCOMPARE(item->type(), int(KAVInfo::Picture));
        // Index 3 maps to b04.gif because the file names count from one; index 0 gives b01.gif on
        // the rich address list.
        QCOMPARE(area->infos.at(2)->picturePath(), QString(":background/gif/b04.gif"));

        // A caption area takes no picture references.
        area->setType(KAVInfo::Caption);
        area->clearInfos();
        area->infos << new KAVInfo(KAVInfo::Caption, 2, area);
        area->infos.first()->setContent("hello");
        m->setShowRectIndex(m->rectIndex());
        // In a caption area the selection is ignored and the caption text stays.
        m->setResSelected(2, "gif-1-0" + kSep + "gif-2-0");
        QCOMPARE(contents(area), QStringList{"hello"});
    }

    void openPickers()
    {
        SignalRecorder rec(m.get());
        pictureArea({"gif-1-0", "gif-7-0"});
        rec.clear();
        m->openResourceImagesSelector();
        QCOMPARE(rec.names(), QStringList{"openResourceImagesSelectorMsg"});
        // The picker opens with the area's current contents joined by kSep.
        QCOMPARE(rec.entries().first().args, QVariantList{"gif-1-0" + kSep + "gif-7-0"});

        m->currentRect()->setType(KAVInfo::Caption);
        rec.clear();
        m->openResourceImagesSelector();
        // A caption area opens no picture picker.
        QVERIFY(rec.names().isEmpty());

        m->currentRect()->bkPara = "gif-3,5-1";
        m->currentProgram()->bkPara = "color-2-0";
        rec.clear();
        m->openBackgroundEditor(0, "gif");
        m->openBackgroundEditor(1, "color");
        m->openBackgroundEditor(7, "gif");
        QCOMPARE(rec.names(), QStringList({"openBackgroundEditorMsg", "openBackgroundEditorMsg", "openBackgroundEditorMsg"}));
        // Editor 0 receives the area's bkPara, editor 1 the program's, and any other index an
        // empty text.
        QCOMPARE(rec.entries().at(0).args, (QVariantList{0, "gif", "gif-3,5-1"}));
        QCOMPARE(rec.entries().at(1).args, (QVariantList{1, "color", "color-2-0"}));
        QCOMPARE(rec.entries().at(2).args, (QVariantList{7, "gif", ""}));
    }

    // Three imported pictures, the third shown by an area; removing the second keeps
    // every position, now and at the next start.
    void removalKeepsPositions()
    {
        QString src[3];
        const int first = importPicture("red", "101", &src[0]);
        const int second = importPicture("lime", "102", &src[1]);
        const int third = importPicture("blue", "103", &src[2]);
        // Imported pictures are placed after every built-in one.
        QVERIFY(first >= 168);
        QCOMPARE(second, first + 1);
        QCOMPARE(third, first + 2);
        const QString folder = catalogue()->downloadFolder();
        const QString thirdRef = QString("gif-%1-0").arg(third);
        // Set through the property, as QML does; the area's bkPara must follow.
        m->setProperty("rectBKPara", thirdRef);
        QCOMPARE(m->currentRect()->bkPara, thirdRef);

        SignalRecorder rec(m.get());
        m->removeImportedImage(QString("gif-%1").arg(second));
        QCOMPARE(rec.names(), QStringList{"resourceItemChanged"});
        // The change signal carries the category, the position, an empty path and origin 2.
        QCOMPARE(rec.entries().first().args, (QVariantList{"gif", second, QString(), 2}));
        QVERIFY(!QFile::exists(folder + "102.png"));
        QCOMPARE(m->firstResImagePath(thirdRef), KAVPaths::toFileUrl(folder + "103.png"));
        // The removed position turns into an empty address and the list keeps its length, so the
        // third picture keeps its index.
        QCOMPARE(m->resourceImages("gif").at(second), QString());
        QCOMPARE(m->resourceImages("gif").size(), third + 1);

        // The next start: a new catalogue over the same folder and its index file.
        KAVResource next(folder);
        QCOMPARE(KAVParaTransform::transformBKPara(next, thirdRef), thirdRef);
        const QString thirdPath = next.resourcePaths("gif", KAVResource::FilePath, QString::number(third));
        QCOMPARE(thirdPath, folder + "103.png");
        QCOMPARE(sha(thirdPath), sha(src[2]));
        QCOMPARE(sha(next.resourcePaths("gif", KAVResource::FilePath, QString::number(first))), sha(src[0]));
        // The three imported positions: the middle one is empty, the other two are still there.
        const QStringList picker = next.resourceImages("gif", KAVResource::QmlAddress).mid(first);
        QCOMPARE(picker.size(), 3);
        QCOMPARE(picker.count(QString()), 1);
        QCOMPARE(picker.at(1), QString());
        // The removed position is never given again.
        QCOMPARE(next.appendResource(2, "104.png", 2), third + 1);
        QCOMPARE(catalogue()->appendResource(2, "105.png", 2), third + 1);
        QVERIFY(catalogue()->removeResource("gif", third + 1));

        // A picture the project uses stays, wherever it is used.
        rec.clear();
        // The third picture is still the current area's background, so removal is refused with the
        // in-use message and the file stays.
        m->removeImportedImage(QString("gif-%1").arg(third));
        QCOMPARE(rec.names(), QStringList{"commandResult"});
        QCOMPARE(rec.entries().first().args.at(1).toString(),
                 QCoreApplication::translate("LEDManager", "resourceInUseCannotRemove"));
        QVERIFY(QFile::exists(folder + "103.png"));
        QCOMPARE(catalogue()->resourcePaths("gif", 1, QString::number(third)), folder + "103.png");

        m->setProperty("rectBKPara", "0-0-0");
        KAVScreen *other = nullptr;
        // Takes a screen other than the current one. The fixture project must have at least two
        // screens.
        for (KAVScreen *s : m->projectScreens()) {
            if (s != m->currentScreen())
                other = s;
        }
        QVERIFY(other);
        QVERIFY(!other->programs.isEmpty());
        KAVRect *otherArea = other->programs.first()->firstRect();
        QVERIFY(otherArea);
        otherArea->setType(KAVInfo::Picture);
        otherArea->clearInfos();
        otherArea->infos << new KAVInfo(KAVInfo::Picture, 2, otherArea);
        // The first picture is now used only as an item content on another screen. It is refused
        // as well, so the in-use check covers the whole project.
        otherArea->infos.first()->setContent(QString("gif-%1-0").arg(first));
        rec.clear();
        m->removeImportedImage(QString("gif-%1").arg(first));
        QCOMPARE(rec.names(), QStringList{"commandResult"});
        QVERIFY(QFile::exists(folder + "101.png"));

        // No longer used anywhere: it goes.
        rec.clear();
        // Once the area's background no longer names the third picture, it is removed. The first
        // picture stays because it is still in use.
        m->removeImportedImage(QString("gif-%1").arg(third));
        QCOMPARE(rec.names(), QStringList{"resourceItemChanged"});
        QVERIFY(!QFile::exists(folder + "103.png"));
        QVERIFY(QFile::exists(folder + "101.png"));
    }

    // Texts that name nothing removable change nothing and announce nothing: the lists
    // must not drop an item the catalogue still has.
    void removalOfNothing_data()
    {
        QTest::addColumn<QString>("para");
        // A type alone, a full three-field reference, a built-in position, a position past the
        // end, an unknown category and an empty text all name no imported picture.
        QTest::newRow("type only") << "gif";
        QTest::newRow("a whole reference") << "gif-3-0";
        QTest::newRow("built-in item") << "gif-3";
        QTest::newRow("past the category") << "gif-99999";
        QTest::newRow("unknown category") << "nosuch-0";
        QTest::newRow("empty") << "";
    }
    void removalOfNothing()
    {
        QFETCH(QString, para);
        // A snapshot of the catalogue's listing, compared afterwards to show that nothing was
        // dropped.
        const QStringList before = catalogue()->resourceImages("", 1);
        SignalRecorder rec(m.get());
        m->removeImportedImage(para);
        QVERIFY(rec.names().isEmpty());
        QCOMPARE(catalogue()->resourceImages("", 1), before);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestResourceBridgeApp)
#include "tst_resourcebridge.moc"
