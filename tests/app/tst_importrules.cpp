/*
 * Tests how KAVMediaImport turns chosen files into copies in a user-resource folder and items in a
 * KAVResource catalogue. initTestCase makes the source files once with ImageMagick's convert. init
 * then gives each test, and each data row, an emptied folder with a fresh catalogue and importer
 * over it, and resets KAVRandom. The static rules (localFile, backgroundPara, isCropText) are
 * checked row by row from data tables. The remaining tests copy files and compare the names drawn,
 * the category item counts and the bytes copied.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/KAVMediaImport.h"
#include "model/KAVInfo.h"
#include "model/KAVRandom.h"
#include "model/KAVResource.h"
#include "support/TestSupport.h"

// The rules of importing files, on a catalogue and folders of the test's own.
class TestImportRules : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Ends in "/" because filePath keeps the trailing slash of "src/", so source() can append a
    // bare name.
    QString m_sources; // pictures made by ImageMagick
    // Also ends in "/" (see init), so m_folder + name is a path inside it.
    QString m_folder;  // the user-resource folder under test
    std::unique_ptr<KAVResource> m_catalogue;
    std::unique_ptr<KAVMediaImport> m_import;

    // Counts as success only if the process ends normally with exit code 0 within three minutes; a
    // timeout, crash or missing program returns false and fails the QVERIFY in initTestCase.
    static bool convert(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("convert"), args);
        // a GIF takes ImageMagick seconds, many more on a busy machine
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString source(const QString &name) const { return m_sources + name; }
    // Leaves out index.json, so that file never counts as a copy.
    QStringList copies() const
    {
        QStringList names = QDir(m_folder).entryList(QDir::Files);
        names.removeAll(QStringLiteral("index.json"));
        return names;
    }
    // Gives an empty array when the file cannot be opened.
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns -1 when no category has that type, which tells an unknown type apart from an empty
    // category.
    int itemCount(const QString &type) const
    {
        for (const ResourceCategory &c : m_catalogue->categories())
            if (c.type == type)
                return c.items.size();
        return -1;
    }

private slots:
    // Builds a 400x200 picture, borders 16 and 17 high on either side of the border height limit,
    // a three-frame GIF, and a text file whose name ends in .png.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_sources = m_dir.filePath("src/");
        QVERIFY(QDir().mkpath(m_sources));
        QVERIFY(convert({"-size", "400x200", "xc:orange", source("wide.png")}));
        QVERIFY(convert({"-size", "40x16", "xc:red", source("border16.png")}));
        QVERIFY(convert({"-size", "40x17", "xc:red", source("border17.png")}));
        QVERIFY(convert({"-delay", "10", "-size", "8x8", "xc:red", "xc:lime", "xc:blue", source("anim.gif")}));
        // Both copies hold the bytes of wide.png, so only their names decide the outcome.
        QVERIFY(QFile::copy(source("wide.png"), source("noSuffix")));
        QVERIFY(QFile::copy(source("wide.png"), source("odd.p,ng")));
        QFile text(source("text.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is not a picture\n");
    }

    void init()
    {
        // The folder is named after the test function, so the rows of one data-driven function
        // share it; removeRecursively empties it before each row.
        m_folder = m_dir.filePath(QStringLiteral("res%1/").arg(QTest::currentTestFunction()));
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
        m_catalogue.reset(new KAVResource(m_folder));
        m_import.reset(new KAVMediaImport(m_catalogue.get(), m_folder));
        // Reset here and in cleanup, so values queued by one test cannot reach the draws of the
        // next.
        KAVRandom::reset();
    }
    void cleanup() { KAVRandom::reset(); }

    void localFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("local");
        QTest::newRow("path") << "/home/op/a-b.png" << "/home/op/a-b.png";
        QTest::newRow("file URL") << "file:///home/op/a-b.png" << "/home/op/a-b.png";
        QTest::newRow("escaped URL") << "file:///home/op/a%20b.png" << "/home/op/a b.png";
        // Only a local file URL with no host yields a path; a share, other schemes, Qt resources
        // and the empty string yield an empty string.
        QTest::newRow("URL of a share") << "file://server/share/a.png" << "";
        QTest::newRow("http") << "http://example.invalid/a.png" << "";
        QTest::newRow("ftp") << "ftp://example.invalid/a.png" << "";
        QTest::newRow("qrc") << "qrc:/background/gif/b01.gif" << "";
        QTest::newRow("resource") << ":/background/gif/b01.gif" << "";
        QTest::newRow("empty") << "" << "";
    }
    void localFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, local);
        QCOMPARE(KAVMediaImport::localFile(chosen), local);
    }

    void backgroundPara_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("para");
        // The third dash field of the previous value is kept only as 0 to 4 written plainly; "5",
        // "x" and "02" all become 0, and the index 31 always replaces the middle field.
        QTest::newRow("keeps the scale mode") << "simple-3-2" << "gif-31-2";
        QTest::newRow("mode 4") << "gif-0,1-4" << "gif-31-4";
        QTest::newRow("mode past 4") << "gif-0-5" << "gif-31-0";
        QTest::newRow("mode not a number") << "gif-0-x" << "gif-31-0";
        QTest::newRow("mode with a leading zero") << "gif-0-02" << "gif-31-0";
        QTest::newRow("plain colour") << "bkclr-#ff0000" << "gif-31-0";
        // Here the third field, 3, is kept even though the middle field is a path.
        QTest::newRow("old file form") << "4-/tmp/a)KBAKV(b.png-3" << "gif-31-3";
        QTest::newRow("none") << "0-0-0" << "gif-31-0";
        QTest::newRow("empty") << "" << "gif-31-0";
    }
    void backgroundPara()
    {
        QFETCH(QString, previous);
        QFETCH(QString, para);
        QCOMPARE(KAVMediaImport::backgroundPara(31, previous), para);
    }

    void cropText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("crop");
        // True only for exactly four dash-separated unsigned decimal numbers that fit in an int.
        // "-1-2-3-4" splits into five fields with an empty first one, and 4294967296 lies past the
        // int range.
        QTest::newRow("whole") << "10-20-30-40" << true;
        QTest::newRow("zeros") << "0-0-0-0" << true;
        QTest::newRow("NaN") << "NaN-NaN-NaN-NaN" << false;
        QTest::newRow("three parts") << "1-2-3" << false;
        QTest::newRow("five parts") << "1-2-3-4-5" << false;
        QTest::newRow("negative") << "-1-2-3-4" << false;
        QTest::newRow("fraction") << "1.5-2-3-4" << false;
        QTest::newRow("past int") << "4294967296-0-1-1" << false;
        QTest::newRow("spaces") << "1 -2-3-4" << false;
        QTest::newRow("empty") << "" << false;
    }
    void cropText()
    {
        QFETCH(QString, text);
        QFETCH(bool, crop);
        QCOMPARE(KAVMediaImport::isCropText(text), crop);
    }

    // Kinds and the categories they import into; a position past the catalogue and the
    // colour category take no picture.
    void categoryOf()
    {
        const int gif = m_catalogue->backgroundTypeIndex("gif");
        QCOMPARE(m_import->categoryOf(0), gif);
        QCOMPARE(m_import->categoryOf(1), gif);
        QCOMPARE(m_import->categoryOf(5), gif);
        QCOMPARE(m_import->categoryOf(9), m_catalogue->backgroundTypeIndex("lace"));
        QCOMPARE(m_import->categoryOf(10), m_catalogue->backgroundTypeIndex("XC"));
        // A kind of 100 + n names catalogue category n directly; for example, 102 gives 2.
        QCOMPARE(m_import->categoryOf(100), 0);
        QCOMPARE(m_import->categoryOf(102), 2);
        QCOMPARE(m_import->categoryOf(104), 4);
        QCOMPARE(m_import->categoryOf(101), -1); // "color"
        QCOMPARE(m_import->categoryOf(105), -1);
        QCOMPARE(m_import->categoryOf(199), -1);
        // Unmapped kinds, negative ones included, give -1.
        for (int kind : {2, 3, 4, 6, 7, 8, 11, 99, -1})
            QCOMPARE(m_import->categoryOf(kind), -1);
    }

    // Random names; a draw that names an existing file draws again.
    void copyNames()
    {
        // The first draw gives 7.png. The second draw, 7 again, names an existing file, so 9 is
        // used. The third value, 100012, comes out as 12.
        KAVRandom::queue({7, 7, 9, 100000 + 12});
        QCOMPARE(m_import->copyToFolder(source("wide.png"), m_folder), QString("7.png"));
        QCOMPARE(m_import->copyToFolder(source("wide.png"), m_folder), QString("9.png"));
        QCOMPARE(bytes(m_folder + "7.png"), bytes(source("wide.png")));
        QCOMPARE(bytes(m_folder + "9.png"), bytes(source("wide.png")));
        // taken modulo the range; no "." in the name: the suffix is empty
        QCOMPARE(m_import->copyToFolder(source("noSuffix"), m_folder), QString("12."));
        QCOMPARE(bytes(m_folder + "12."), bytes(source("wide.png")));
        const QRegularExpression form("^[0-9]{1,5}\\.png$");
        // The queue is empty by now, so these names come from unqueued draws and only their form
        // can be checked.
        for (int k = 0; k < 20; ++k)
            QVERIFY(form.match(m_import->copyToFolder(source("wide.png"), m_folder)).hasMatch());
        // 3 queued copies plus 20 unqueued ones.
        QCOMPARE(copies().size(), 23);
        // a source that is not there: no name, no file
        QCOMPARE(m_import->copyToFolder(source("missing.png"), m_folder), QString());
        QCOMPARE(copies().size(), 23);
    }

    // After the bounded draws, the lowest free number; a name the catalogue holds counts as
    // taken even when its file is gone.
    void crowdedFolder()
    {
        // Numbers 0, 1, 2, 4 and 7 are taken by files; 3 is taken only by a catalogue entry.
        for (const char *name : {"0.png", "1.png", "2.png", "4.png", "7.png"})
            QVERIFY(QFile::copy(source("wide.png"), m_folder + name));
        QVERIFY(m_catalogue->appendResource(2, "3.png", 2) >= 0); // its file was removed
        QList<quint32> sevens;
        // Every one of the kMaxDraws draws is 7, which is taken, so the lowest free number is
        // used: 0, 1, 2 and 4 are files and 3 is in the catalogue, which gives 5.
        for (int k = 0; k < KAVMediaImport::kMaxDraws; ++k)
            sevens << 7;
        KAVRandom::queue(sevens);
        QCOMPARE(m_import->copyToFolder(source("wide.png"), m_folder), QString("5.png"));
        // The draw of 3 is refused because the catalogue holds 3.png, although no such file
        // exists; the next draw, 6, is free.
        KAVRandom::queue({3, 6});
        QCOMPARE(m_import->copyToFolder(source("wide.png"), m_folder), QString("6.png"));
    }

    // Every number taken: the copy fails instead of drawing for ever.
    void everyNumberTaken()
    {
        // Fills every name from 0 to kNameRange - 1 with an empty file.
        for (int n = 0; n < KAVMediaImport::kNameRange; ++n) {
            QFile f(m_folder + QString::number(n) + ".png");
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(m_import->copyToFolder(source("wide.png"), m_folder), QString());
        QCOMPARE(copies().size(), KAVMediaImport::kNameRange);
    }

    // What reaches the catalogue, and what is refused with nothing copied.
    void importPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("failure");
        // Stored as ints because the data column is an int.
        const int none = int(KAVMediaImport::Failure::None);
        const int unreadable = int(KAVMediaImport::Failure::Unreadable);
        const int tooHigh = int(KAVMediaImport::Failure::BorderTooHigh);
        const int refused = int(KAVMediaImport::Failure::Refused);
        QTest::newRow("picture") << "wide.png" << "gif" << none;
        QTest::newRow("animation") << "anim.gif" << "XC" << none;
        QTest::newRow("border 16 high") << "border16.png" << "lace" << none;
        QTest::newRow("border 17 high") << "border17.png" << "lace" << tooHigh;
        // For the border category, a file that is not a picture and a missing file both report
        // BorderTooHigh rather than Unreadable.
        QTest::newRow("border not a picture") << "text.png" << "lace" << tooHigh;
        QTest::newRow("border missing") << "missing.png" << "lace" << tooHigh;
        QTest::newRow("not a picture") << "text.png" << "gif" << unreadable;
        QTest::newRow("missing") << "missing.png" << "gif" << unreadable;
        // An empty name makes source() return the sources folder itself.
        QTest::newRow("a folder") << "" << "gif" << unreadable;
        QTest::newRow("suffix the index cannot hold") << "odd.p,ng" << "gif" << refused;
    }
    void importPicture()
    {
        QFETCH(QString, file);
        QFETCH(QString, type);
        QFETCH(int, failure);
        // Read before the import: a successful import appends the new item at this index, so
        // result.index must equal the old count.
        const int before = itemCount(type);
        const KAVMediaImport::Imported result =
            m_import->importPicture(source(file), m_catalogue->backgroundTypeIndex(type));
        QCOMPARE(int(result.failure), failure);
        // Every failure must leave the folder without copies and the category's count unchanged.
        if (failure != int(KAVMediaImport::Failure::None)) {
            QCOMPARE(copies(), QStringList());
            QCOMPARE(itemCount(type), before);
            return;
        }
        QCOMPARE(result.type, type);
        QCOMPARE(result.index, before);
        QCOMPARE(itemCount(type), before + 1);
        QCOMPARE(copies(), QStringList{result.name});
        QCOMPARE(bytes(m_folder + result.name), bytes(source(file)));
        // The returned address is what the catalogue resolves for the new item, and it ends with
        // the name of the copy.
        QCOMPARE(result.address, m_catalogue->resourcePaths(type, 0, QString::number(before)));
        QVERIFY(result.address.endsWith("/" + result.name));
    }

    // The crop the popup opens with: the stored one when it is whole, else the picture.
    void pictureCrop_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("crop");
        // An empty, all-zero or NaN crop falls back to the whole of wide.png, 0, 0, 400, 200.
        QTest::newRow("none") << "" << QList<int>{0, 0, 400, 200};
        QTest::newRow("zeros") << "0-0-0-0" << QList<int>{0, 0, 400, 200};
        QTest::newRow("stored") << "10-20-30-40" << QList<int>{10, 20, 30, 40};
        QTest::newRow("NaN") << "NaN-NaN-NaN-NaN" << QList<int>{0, 0, 400, 200};
    }
    void pictureCrop()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, crop);
        // The picture is imported into category 2 here, not looked up by type name.
        const auto result = m_import->importPicture(source("wide.png"), 2);
        QCOMPARE(int(result.failure), 0);
        KAVInfo item(KAVInfo::Picture, 2);
        // Gives the item a reference in the gif-<index>-<mode> form that backgroundPara builds.
        item.setContent(QStringLiteral("gif-%1-0").arg(result.index));
        item.setCutPara(stored);
        KAVMediaImport::Crop got;
        // cropOf is given the path frame_v.png, and the file is checked to be absent once cropOf
        // returns.
        QVERIFY(m_import->cropOf(&item, m_folder + "frame_v.png", &got));
        QCOMPARE(got.path, result.address);
        QCOMPARE((QList<int>{got.left, got.top, got.width, got.height}), crop);
        QVERIFY(!QFile::exists(m_folder + "frame_v.png"));

        // references that name no picture: nothing to crop
        for (const char *content : {"0-0-0", "gif-9999-0", "gif-1", "nosuch-1-0", ""}) {
            item.setContent(content);
            QVERIFY2(!m_import->cropOf(&item, m_folder + "frame_v.png", &got), content);
        }
        KAVInfo caption(KAVInfo::Caption, 2);
        caption.setContent("gif-1-0");
        // A Caption item and a null item also give false.
        QVERIFY(!m_import->cropOf(&caption, m_folder + "frame_v.png", &got));
        QVERIFY(!m_import->cropOf(nullptr, m_folder + "frame_v.png", &got));
    }
};

SORVANE_TEST_MAIN(TestImportRules)
#include "tst_importrules.moc"
