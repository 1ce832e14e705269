/*
 * Tests KAVResource, the catalogue of background items: five built-in categories plus what an
 * index.json in its folder adds, path lookup in three modes, parameter validation, per-language
 * type names, appending, removal, and reading while another thread edits. Most tests build a
 * catalogue on its own QTemporaryDir, so index files never carry over between tests; singleton()
 * alone uses the process-wide instance. An external Python script, run through
 * testsupport::runPeer, writes index files for the catalogue to read and reads back the ones it
 * saves, so the file format is checked from both sides. Item positions are stable: removal leaves
 * an empty slot, and an append takes the position after the last slot.
 */
#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtConcurrent>

#include "model/KAVPaths.h"
#include "model/KAVResource.h"
#include "support/TestSupport.h"

namespace {

// Lists the item names of the category at a position; removed slots show as empty names.
QStringList itemNames(const KAVResource &r, int position)
{
    QStringList names;
    for (const ResourceItem &item : r.categories().at(position).items)
        names << item.name;
    return names;
}

// The trailing "/" matters because the catalogue joins its folder directly with file names, as in
// folder + "index.json".
QString folderOf(const QTemporaryDir &dir)
{
    return dir.path() + "/";
}

} // namespace

class TestResource : public QObject
{
    Q_OBJECT
private slots:
    // The process-wide catalogue keeps the folder of the first call.
    void singleton()
    {
        // The first instance() call fixes the folder; a later call with another folder returns the
        // same object and the folder stays as first set.
        KAVResource *first = KAVResource::instance();
        QCOMPARE(KAVResource::instance("/elsewhere/"), first);
        QCOMPARE(first->downloadFolder(), KAVPaths::appFile("Download/background/"));
        QCOMPARE(first->fieldSeparator(), QString("-K)H(V-"));
        QCOMPARE(first->sensorParaSeparator(), QString("-K)P(V-"));
        QCOMPARE(first->sensorSelfDefinedSeparator(), QString("-K)S(V-"));
        QCOMPARE(first->sensorSelfDefinedStringSeparator(), QString("-K)d(V-"));
        QCOMPARE(first->sensorClassSeparator(), QString("-K)C(V-"));
    }

    void builtInCategories()
    {
        QTemporaryDir dir;
        const KAVResource r(folderOf(dir));
        const QVector<ResourceCategory> c = r.categories();
        // The built-ins come in a fixed order at positions 0 to 4, and the border category
        // ("lace") has no built-in items.
        QCOMPARE(c.size(), 5);
        const QStringList types{"simple", "color", "gif", "XC", "lace"};
        const QList<int> counts{30, 15, 168, 22, 0};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(c.at(i).type, types.at(i));
            QCOMPARE(c.at(i).items.size(), counts.at(i));
        }
        // names holds display names per language: the texture category has 14, the border category
        // only one.
        QCOMPARE(c.at(4).names, QStringList{"lace"});
        QCOMPARE(c.at(3).names.size(), 14);
        // Colour items are colour texts, not files.
        QCOMPARE(itemNames(r, 1).first(), QString("#00ffff"));
        QCOMPARE(itemNames(r, 1).last(), QString("#ff0000"));
        QCOMPARE(itemNames(r, 0).last(), QString("30.gif"));
    }

    void paths_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("indexes");
        QTest::addColumn<QString>("expected");
        // Indexes are comma-separated and answered in the same order: mode 0 gives the relative
        // QML address, mode 1 the ":"-prefixed resource path, mode 2 the bare file name.
        QTest::newRow("qml") << "gif" << 0 << "0,2" << "background/gif/b01.gif,background/gif/b03.gif";
        QTest::newRow("file") << "gif" << 1 << "0,2" << ":background/gif/b01.gif,:background/gif/b03.gif";
        QTest::newRow("name") << "gif" << 2 << "0,2" << "b01.gif,b03.gif";
        // Colour items come back as their colour text in every mode.
        QTest::newRow("colours") << "color" << 0 << "0,14" << "#00ffff,#ff0000";
        QTest::newRow("colours by file") << "color" << 1 << "10" << "#ffffff";
        // For colours, a colour text given instead of an index passes through unchanged.
        QTest::newRow("colour text") << "color" << 0 << "#12ab34" << "#12ab34";
        // A "lace/…bmp" text names a built-in border picture and passes through unchanged in modes
        // 0 and 1.
        QTest::newRow("border file") << "lace" << 0 << "lace/01001004.bmp" << "lace/01001004.bmp";
        QTest::newRow("border file mode 1") << "lace" << 1 << "lace/02002001.bmp" << "lace/02002001.bmp";
        // A border is a built-in picture or downloaded positions; nothing else has a path.
        QTest::newRow("bare border name") << "lace" << 1 << "02002001.bmp" << "";
        QTest::newRow("border by path") << "lace" << 1 << "/dev/stdin" << "";
        QTest::newRow("border leaving its folder") << "lace" << 1 << "lace/../x.bmp" << "";
        QTest::newRow("border colour") << "lace" << 0 << "#ff0000" << "";
        QTest::newRow("border position text") << "lace" << 1 << "x" << "";
        QTest::newRow("empty") << "gif" << 0 << "" << "";
        // In these categories index n maps to file n+1, so 6 gives 7.gif and 2 gives 3.gif.
        QTest::newRow("simple") << "simple" << 1 << "6" << ":background/simple/7.gif";
        QTest::newRow("texture") << "XC" << 1 << "2" << ":background/XC/3.gif";
        // The gif names follow no single sequence (index 24 is b25 and 25 is c01, with .png and
        // .jpg among them), so each index has to map through the catalogue.
        QTest::newRow("gif runs") << "gif" << 2 << "24,25,45,46,139,154,155,156,157,167"
                                  << "b25.gif,c01.gif,c21.gif,d01.gif,k01.gif,m08.png,m10.jpg,"
                                     "m11.png,m12.jpg,m22.jpg";
        // Index 168 is one past the 168 gif items and yields an empty path.
        QTest::newRow("past the end") << "gif" << 0 << "168" << "";
        // For an unknown type each index gives an empty entry while the comma stays, so "3,4"
        // gives ",".
        QTest::newRow("unknown type") << "nosuch" << 0 << "3,4" << ",";
        // A non-number index reads as 0.
        QTest::newRow("not a number reads 0") << "gif" << 2 << "x" << "b01.gif";
    }
    void paths()
    {
        QFETCH(QString, type);
        QFETCH(int, mode);
        QFETCH(QString, indexes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const KAVResource r(folderOf(dir));
        QCOMPARE(r.resourcePaths(type, mode, indexes), expected);
    }

    void lookups()
    {
        QTemporaryDir dir;
        const KAVResource r(folderOf(dir));
        // Type names match exactly and case-sensitively; "0", the type of an empty parameter text,
        // has no position.
        QCOMPARE(r.backgroundTypeIndex("0"), -1);
        QCOMPARE(r.backgroundTypeIndex("simple"), 0);
        QCOMPARE(r.backgroundTypeIndex("gif"), 2);
        QCOMPARE(r.backgroundTypeIndex("GIF"), -1);
        QCOMPARE(r.backgroundTypeIndex(""), -1);
        // backgroundPath takes (category position, mode, index) and gives an empty string for a
        // position or index that does not exist.
        QCOMPARE(r.backgroundPath(9, 0, 0), QString());
        QCOMPARE(r.backgroundPath(2, 0, -1), QString());
        QCOMPARE(r.resourceImages("gif", 2).size(), 168);
        QCOMPARE(r.resourceImages("nosuch", 0), QStringList());
        // An empty type joins all categories in position order: 30 simple, 15 colour, 168 gif, 22
        // texture and 0 border items, so entry 30 is the first colour.
        QCOMPARE(r.resourceImages("", 2).size(), 30 + 15 + 168 + 22);
        QCOMPARE(r.resourceImages("", 2).at(30), QString("#00ffff"));
    }

    void validatePara_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("expected");
        // Indexes outside the category are dropped; when none remain, or the type is unknown, or
        // there are fewer than three fields, the whole text becomes "0-0-0".
        QTest::newRow("drops outside index") << "gif-3,500,7-1" << "gif-3,7-1";
        QTest::newRow("nothing left") << "gif-500-1" << "0-0-0";
        // A "bkclr" text stays as it is, though it has only two fields.
        QTest::newRow("plain colour") << "bkclr-#00ff00" << "bkclr-#00ff00";
        QTest::newRow("two fields") << "gif-3" << "0-0-0";
        QTest::newRow("unknown type") << "nosuch-1-0" << "0-0-0";
        QTest::newRow("none") << "0-0-0" << "0-0-0";
        // A non-number index is left in place here, while resourcePaths reads it as 0.
        QTest::newRow("not a number stays") << "gif-x,2-0" << "gif-x,2-0";
        // Simple indexes run 0 to 29, so 30 goes; fields after the indexes are kept as written.
        QTest::newRow("later fields kept") << "simple-0,29,30-red,lime-4-2" << "simple-0,29-red,lime-4-2";
        // The border category is empty, so any index in it is dropped.
        QTest::newRow("empty border category") << "lace-0-0-1" << "0-0-0";
    }
    void validatePara()
    {
        QFETCH(QString, para);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const KAVResource r(folderOf(dir));
        QCOMPARE(r.validatePara(para), expected);
    }

    void typeNames()
    {
        QTemporaryDir dir;
        const KAVResource r(folderOf(dir));
        // With false, languages 12 and 13 give their own names and language 2 the English ones;
        // only the first three built-ins are listed here.
        QCOMPARE(r.resourceTypes(2, false), QStringList({"Simple", "Monochrome", "Colorful"}));
        QCOMPARE(r.resourceTypes(12, false), QStringList({"简易背景", "纯色背景", "炫酷背景"}));
        QCOMPARE(r.resourceTypes(13, false), QStringList({"簡易背景", "純色背景", "炫酷背景"}));
        QCOMPARE(r.resourceTypes(5, true), QStringList{"XC"});
        // The type is taken from the first field of the parameter text; type "0" or an empty text
        // gives "None".
        QCOMPARE(r.resourceTypeString("gif-3-0", 2), QString("Colorful"));
        QCOMPARE(r.resourceTypeString("0-0-0", 2), QString("None"));
        QCOMPARE(r.resourceTypeString("", 12), QString("None"));
    }

    // Downloaded and imported items, a new category and hostile entries, from an index
    // file written by an independent script.
    void readsIndexFile()
    {
        // The script writes index.json with two more gif items, the categories "holiday" and
        // "short", and entries that must be refused.
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        bool ok = false;
        testsupport::runPeer("resource_index.py", {"write", folder + "index.json"}, {}, &ok);
        QVERIFY(ok);
        const KAVResource r(folder);
        const QVector<ResourceCategory> c = r.categories();

        QCOMPARE(c.at(2).items.size(), 170);
        // This item's file on disk is "gif-dl01.gif", its name with the category type in front,
        // while the imported "725.png" at 169 keeps its plain name.
        QCOMPARE(r.backgroundPath(2, 1, 168), folder + "gif-dl01.gif");
        QCOMPARE(r.backgroundPath(2, 0, 168), "file://" + folder + "gif-dl01.gif");
        QCOMPARE(r.backgroundPath(2, 0, 168), KAVPaths::toFileUrl(folder + "gif-dl01.gif"));
        QCOMPARE(r.backgroundPath(2, 1, 169), folder + "725.png");
        QCOMPARE(r.backgroundPath(2, 2, 169), QString("725.png"));
        // Built-in items keep their resource paths after downloaded ones are added.
        QCOMPARE(r.backgroundPath(2, 1, 0), QString(":background/gif/b01.gif"));

        // Added categories follow the five built-ins at positions 5 and 6.
        QCOMPARE(c.size(), 7);
        QCOMPARE(c.at(5).type, QString("holiday"));
        QCOMPARE(c.at(5).names.size(), 14);
        // The paths go by position, so "0,2" picks h1 and h4, and only h1 has the type prefix on
        // disk.
        QCOMPARE(itemNames(r, 5), QStringList({"h1.gif", "h2.gif", "h4.gif"}));
        QCOMPARE(r.resourcePaths("holiday", 1, "0,2"), folder + "holiday-h1.gif," + folder + "h4.gif");
        // The added categories follow the first three built-ins in the list of type names.
        QCOMPARE(r.resourceTypes(2, false),
                 QStringList({"Simple", "Monochrome", "Colorful", "Holidays", "Short C"}));
        QCOMPARE(r.resourceTypes(12, false).at(3), QString("节日"));

        // Three names only: the languages past them show the English one.
        QCOMPARE(c.at(6).type, QString("short"));
        QCOMPARE(r.resourceTypes(0, false).at(4), QString("Short A"));
        QCOMPARE(r.resourceTypes(12, false).at(4), QString("Short C"));
        QCOMPARE(r.resourceTypeString("short-0-0", 13), QString("Short C"));
        // Language 99 falls back to the English name as well.
        QCOMPARE(r.resourceTypeString("short-0-0", 99), QString("Short C"));

        // Only the one plain border name survives; no "../escape" or "a/b" category.
        QCOMPARE(itemNames(r, 4), QStringList{"ok.bmp"});
        QCOMPARE(r.backgroundTypeIndex("../escape"), -1);
        QCOMPARE(r.backgroundTypeIndex("a/b"), -1);
        // Every entry that is neither a resource path (':') nor a colour ('#') must stay inside
        // the folder once cleaned, so no name from the file can point elsewhere.
        for (const QString &path : r.resourceImages("", 1)) {
            if (!path.startsWith(':') && !path.startsWith('#'))
                QVERIFY2(QDir::cleanPath(path).startsWith(folder), qPrintable(path));
        }
    }

    void unreadableIndexFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each of these files must leave the built-in catalogue as it is: five categories and 168
        // gifs, with no partial entries.
        QTest::newRow("not json") << QByteArray("[{\"type\": \"gif\",");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("object") << QByteArray("{\"type\": \"gif\"}");
        QTest::newRow("elements of other kinds") << QByteArray("[1, \"x\", null, []]");
        QTest::newRow("empty file name") << QByteArray(
            "[{\"type\": \"gif\", \"displayName\": \"G\", \"fileName\": \"\"}]");
    }
    void unreadableIndexFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile f(folderOf(dir) + "index.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const KAVResource r(folderOf(dir));
        QCOMPARE(r.categories().size(), 5);
        QCOMPARE(r.resourceImages("gif", 2).size(), 168);
    }

    // What the catalogue writes reads back the same, by our reader and by the script.
    void saveThenRead()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        const QString index = folder + "index.json";
        {
            // The block destroys the catalogue before the script reads the file; the file exists
            // only after the first append.
            KAVResource r(folder);
            QVERIFY(!QFile::exists(index));
            // appendResource(position, name, origin) returns the new item's position: after the
            // 168 gifs, after the 15 colours, and 0 in the empty border category.
            QCOMPARE(r.appendResource(2, "dl01.gif", 1), 168);
            QVERIFY(QFile::exists(index));
            QCOMPARE(r.appendResource(2, "725.png", 2), 169);
            QCOMPARE(r.appendResource(1, "#123456", 1), 15);
            QCOMPARE(r.appendResource(4, "frame.bmp", 2), 0);
            // An imported border item's file path is the folder joined with its name.
            QCOMPARE(r.resourcePaths("lace", 1, "0"), folder + "frame.bmp");
        }
        bool ok = false;
        // The script prints one tab-separated line per saved item: type, comma-joined names, item
        // name, origin; built-in items are not saved.
        const QByteArray lines = testsupport::runPeer("resource_index.py", {"read", index}, {}, &ok);
        QVERIFY(ok);
        // Fourteen names per category: the English one for languages 0 to 11, then those for
        // languages 12 and 13.
        const QString colorNames = "Monochrome,Monochrome,Monochrome,Monochrome,Monochrome,"
                                   "Monochrome,Monochrome,Monochrome,Monochrome,Monochrome,"
                                   "Monochrome,Monochrome,纯色背景,純色背景";
        const QString gifNames = "Colorful,Colorful,Colorful,Colorful,Colorful,Colorful,Colorful,"
                                 "Colorful,Colorful,Colorful,Colorful,Colorful,炫酷背景,炫酷背景";
        QCOMPARE(QString::fromUtf8(lines),
                 "color\t" + colorNames + "\t#123456\t1\n"
                 "gif\t" + gifNames + "\tdl01.gif\t1\n"
                 "gif\t" + gifNames + "\t725.png\t2\n"
                 "lace\tlace\tframe.bmp\t2\n");

        // A new catalogue on the same folder reads the items back at the same positions and with
        // the same origin.
        KAVResource again(folder);
        QCOMPARE(itemNames(again, 2).mid(168), QStringList({"dl01.gif", "725.png"}));
        QCOMPARE(again.categories().at(2).items.at(169).origin, 2);
        QCOMPARE(itemNames(again, 1).last(), QString("#123456"));
        QCOMPARE(again.resourcePaths("color", 0, "15"), QString("#123456"));
        QCOMPARE(itemNames(again, 4), QStringList{"frame.bmp"});
        QCOMPARE(again.categories().size(), 5);

        // A script-written index with a new category survives our rewrite unchanged.
        QVERIFY(QFile::remove(index));
        testsupport::runPeer("resource_index.py", {"write", index}, {}, &ok);
        QVERIFY(ok);
        KAVResource third(folder);
        // The catalogue has dropped the refused entries while reading, so the check compares
        // against what third read, not against the script's file.
        QVERIFY(third.saveDLIndex());
        KAVResource fourth(folder);
        QCOMPARE(fourth.categories().size(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(fourth.categories().at(i).names, third.categories().at(i).names);
            QCOMPARE(itemNames(fourth, i), itemNames(third, i));
        }
    }

    void appendRefusesOutsideInput_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("origin");
        // Refused: positions beyond the five built-ins, names with folder parts, drive letters or
        // the ',' and '|' index separators, empty names, and origins 3 and -1.
        QTest::newRow("no such category") << 5 << "x.gif" << 2;
        QTest::newRow("negative position") << -1 << "x.gif" << 2;
        QTest::newRow("parent folder") << 2 << "../x.gif" << 1;
        QTest::newRow("only dots") << 2 << ".." << 2;
        QTest::newRow("sub folder") << 2 << "a/x.gif" << 2;
        QTest::newRow("absolute") << 2 << "/etc/passwd" << 2;
        QTest::newRow("backslash") << 2 << "a\\x.gif" << 2;
        QTest::newRow("drive") << 2 << "C:x.gif" << 2;
        QTest::newRow("index separator") << 2 << "a,1|b.gif" << 2;
        QTest::newRow("empty") << 2 << "" << 2;
        QTest::newRow("origin 3") << 2 << "x.gif" << 3;
        QTest::newRow("negative origin") << 2 << "x.gif" << -1;
    }
    void appendRefusesOutsideInput()
    {
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(int, origin);
        QTemporaryDir dir;
        KAVResource r(folderOf(dir));
        // -1 means nothing was added and no index file was written.
        QCOMPARE(r.appendResource(position, name, origin), -1);
        QCOMPARE(r.resourceImages("", 2).size(), 30 + 15 + 168 + 22);
        QVERIFY(!QFile::exists(r.indexFilePath()));
    }

    // Removing keeps every position: the slot stays, empty, in the catalogue and in the
    // index file, the copied file goes, and the position is never given again.
    void removal()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        KAVResource r(folder);
        // Real files let the test see which removals delete them; other.bmp is never in the
        // catalogue and must survive.
        for (const QString &file : {"a.bmp", "b.bmp", "c.bmp", "gif-dl01.gif", "other.bmp"}) {
            QFile f(folder + file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The three border items take positions 0, 1 and 2.
        for (const QString &name : {"a.bmp", "b.bmp", "c.bmp"})
            r.appendResource(4, name, 2);
        QCOMPARE(r.appendResource(2, "dl01.gif", 1), 168);

        // Slot 0 keeps its place with an empty name and removed() true; its path entry is empty
        // but keeps its comma, and a.bmp is deleted.
        QVERIFY(r.removeResource("lace", 0));
        QCOMPARE(itemNames(r, 4), QStringList({"", "b.bmp", "c.bmp"}));
        QVERIFY(r.categories().at(4).items.at(0).removed());
        QCOMPARE(r.resourcePaths("lace", 2, "0,1,2"), QString(",b.bmp,c.bmp"));
        QCOMPARE(r.resourcePaths("lace", 1, "2"), folder + "c.bmp");
        QCOMPARE(r.resourceImages("lace", 0).at(0), QString());
        QVERIFY(!QFile::exists(folder + "a.bmp"));
        QVERIFY(QFile::exists(folder + "b.bmp"));
        // References to the removed slot name nothing any more.
        QCOMPARE(r.validatePara("lace-0,2-0-1"), QString("lace-2-0-1"));
        QCOMPARE(r.validatePara("lace-0-0-1"), QString("0-0-0"));
        // The freed slot is not reused: the next append goes to 3.
        QCOMPARE(r.appendResource(4, "d.bmp", 2), 3);

        // A downloaded item's file is named after its category.
        QVERIFY(r.removeResource("gif", 168));
        QVERIFY(!QFile::exists(folder + "gif-dl01.gif"));
        // The removed gif still counts, so the category stays at 169.
        QCOMPARE(r.resourceImages("gif", 2).size(), 169);

        // Nothing changes, and the file is not written, for positions that do not exist,
        // unknown types, the items that came with the program and slots already removed.
        QVERIFY(QFile::remove(r.indexFilePath()));
        QVERIFY(!r.removeResource("lace", 4));
        QVERIFY(!r.removeResource("lace", -1));
        QVERIFY(!r.removeResource("nosuch", 0));
        // Built-in items cannot be removed and keep their names.
        QVERIFY(!r.removeResource("gif", 3));
        QVERIFY(!r.removeResource("lace", 0));
        QVERIFY(!QFile::exists(r.indexFilePath()));
        QCOMPARE(r.resourcePaths("gif", 2, "3"), QString("b04.gif"));
        QVERIFY(QFile::exists(folder + "other.bmp"));

        // With every added item removed the index file stays: it holds the slots.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(r.removeResource("lace", i));
        // The index file stays even with no added item left, since it records the empty slots.
        QVERIFY(QFile::exists(r.indexFilePath()));
        bool ok = false;
        const QByteArray lines = testsupport::runPeer("resource_index.py", {"read", r.indexFilePath()},
                                                      {}, &ok);
        QVERIFY(ok);
        // Each removed border slot is saved with an empty name and its origin, 2.
        QVERIFY(lines.contains("gif\t"));
        QCOMPARE(lines.count("lace\tlace\t\t2\n"), 4);

        // The next start reads the same slots and gives the next position.
        KAVResource next(folder);
        // On reading, the four empty slots and the removed gif keep their positions, so appends
        // continue at 4 and 169.
        QCOMPARE(itemNames(next, 4), QStringList({"", "", "", ""}));
        QCOMPARE(next.resourceImages("gif", 2).size(), 169);
        QCOMPARE(next.resourceImages("gif", 2).last(), QString());
        QCOMPARE(next.appendResource(4, "e.bmp", 2), 4);
        QCOMPARE(next.appendResource(2, "725.png", 2), 169);
    }

    // The generator reads on its worker thread while imports change the catalogue: it
    // sees whole states, and an item, once there, never shows at another position.
    void concurrentReaderSeesWholeStates()
    {
        // The main thread runs 300 rounds of two appends and two removals, so the gif category
        // grows by two per round to 168+600 with every added slot empty at the end.
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        KAVResource r(folder);
        const QStringList builtIn = r.resourceImages("gif", 1);
        QAtomicInt stop(0);
        QAtomicInt reads(0);
        // Position 168+2i holds a<i>.gif and 169+2i holds b<i>.gif; for example 171 gives n = 3,
        // odd, so b1.gif.
        const auto expectedAt = [&](int position) {
            const int n = position - 168;
            return folder + QString(n % 2 ? "b%1.gif" : "a%1.gif").arg(n / 2);
        };
        // The reader keeps taking snapshots until stop is set, returning a text that describes the
        // first mismatch it sees, or an empty text.
        QFuture<QString> reader = QtConcurrent::run([&]() -> QString {
            while (!stop.loadAcquire()) {
                const QStringList gif = r.resourceImages("gif", 1);
                // A whole state has between 168 and 768 items, the built-ins unmoved, and each
                // non-empty added entry at its expected position.
                if (gif.size() < 168 || gif.size() > 168 + 600)
                    return QString("%1 items").arg(gif.size());
                if (gif.mid(0, 168) != builtIn)
                    return "built-in items moved";
                for (int p = 168; p < gif.size(); ++p) {
                    if (!gif.at(p).isEmpty() && gif.at(p) != expectedAt(p))
                        return QString("%1 at %2").arg(gif.at(p)).arg(p);
                }
                // Position 168 is valid only while a0.gif is there; otherwise the text collapses
                // to "0-0-0".
                const QString v = r.validatePara("gif-168-0");
                if (v != "0-0-0" && v != "gif-168-0")
                    return "bad validation " + v;
                // The three paths must still be three entries, the last built-in first, and
                // position 168 empty or a0.gif.
                const QStringList three = r.resourcePaths("gif", 2, "167,168,169").split(',');
                if (three.size() != 3 || three.at(0) != "m22.jpg"
                    || (!three.at(1).isEmpty() && three.at(1) != "a0.gif"))
                    return "bad paths " + three.join(',');
                reads.fetchAndAddRelaxed(1);
            }
            return QString();
        });
        for (int i = 0; i < 300; ++i) {
            QCOMPARE(r.appendResource(2, QString("a%1.gif").arg(i), 2), 168 + 2 * i);
            QCOMPARE(r.appendResource(2, QString("b%1.gif").arg(i), 2), 169 + 2 * i);
            QVERIFY(r.removeResource("gif", 169 + 2 * i));
            QVERIFY(r.removeResource("gif", 168 + 2 * i));
        }
        // The release store pairs with the reader's acquire load, so the reader sees stop after
        // the writer's last change.
        stop.storeRelease(1);
        const QString problem = reader.result();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // At least one full pass must have run, or the checks above would prove nothing.
        QVERIFY(reads.loadRelaxed() > 0);
        QCOMPARE(r.resourceImages("gif", 1).mid(0, 168), builtIn);
        for (const QString &path : r.resourceImages("gif", 1).mid(168))
            QVERIFY(path.isEmpty());
        QCOMPARE(r.resourceImages("gif", 1).size(), 168 + 600);
    }

    // Every built-in item lies in the program's resources and opens by its file path.
    void builtInFilesExist()
    {
        QTemporaryDir dir;
        const KAVResource r(folderOf(dir));
        for (const QString &type : {"simple", "gif", "XC"}) {
            // Every file path must decode as an image, and the QML address must name an existing
            // resource file.
            const QStringList paths = r.resourceImages(type, KAVResource::FilePath);
            const QStringList addresses = r.resourceImages(type, KAVResource::QmlAddress);
            for (int i = 0; i < paths.size(); ++i) {
                QImageReader reader(paths.at(i));
                QVERIFY2(reader.canRead(), qPrintable(paths.at(i)));
                QVERIFY2(!reader.read().isNull(), qPrintable(paths.at(i)));
                // QML resolves the relative address against "qrc:/".
                QVERIFY(QFile::exists(KAVPaths::toLocalPath("qrc:/" + addresses.at(i))));
            }
        }
        // The resource folder holds exactly the 168 gif files the category lists.
        QCOMPARE(QDir(":/background/gif").entryList(QDir::Files).size(), 168);
    }

    // Templates are drawn in pure red on black, which is what the recolouring replaces.
    void simpleTemplatesArePureRed()
    {
        // Each of the 30 templates may hold several frames; every frame is read and must be 16x16.
        for (int n = 1; n <= 30; ++n) {
            QImageReader reader(QString(":/background/simple/%1.gif").arg(n));
            int frames = 0;
            while (reader.canRead()) {
                const QImage img = reader.read().convertToFormat(QImage::Format_RGB32);
                QCOMPARE(img.size(), QSize(16, 16));
                int red = 0;
                for (int y = 0; y < 16; ++y) {
                    for (int x = 0; x < 16; ++x) {
                        const QRgb p = img.pixel(x, y);
                        QVERIFY(p == qRgb(255, 0, 0) || p == qRgb(0, 0, 0));
                        red += p == qRgb(255, 0, 0);
                    }
                }
                // A frame with no red pixel would have nothing to recolour.
                QVERIFY(red > 0);
                ++frames;
            }
            QVERIFY(frames >= 1);
        }
    }

    void texturesBordersAndLayouts()
    {
        for (int n = 0; n < 20; ++n) {
            // Textures 0 to 19 are each 64 pixels high.
            const QImage img(QString(":/background/XCZ/%1.png").arg(n));
            QVERIFY(!img.isNull());
            QCOMPARE(img.height(), 64);
        }
        for (const QString &name : {"01001004.bmp", "02002001.bmp"}) {
            const QImage img(":/lace/" + name);
            QVERIFY2(!img.isNull(), qPrintable(name));
            // A border picture's height equals the number in the first two digits of its name, so
            // "01001004.bmp" is 1 high and "02002001.bmp" 2.
            QCOMPARE(img.height(), name.left(2).toInt());
        }
        for (const QString &name : QDir(":/lace").entryList(QDir::Files)) {
            const QImage img(":/lace/" + name);
            // Every border picture is at most 16 high and 255 wide.
            QVERIFY2(!img.isNull() && img.height() <= 16 && img.width() <= 255, qPrintable(name));
        }
        for (int n = 0; n < 14; ++n)
            QVERIFY(!QImage(QString(":/layout/%1.png").arg(n)).isNull());
        for (int n = 1; n <= 22; ++n) {
            QImageReader reader(QString(":/background/XC/%1.gif").arg(n));
            // The 22 texture gifs must be animated, with more than one frame.
            QVERIFY(reader.imageCount() > 1);
        }
    }
};

SORVANE_TEST_MAIN(TestResource)
#include "tst_resource.moc"
