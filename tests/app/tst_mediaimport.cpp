#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

#include "app/KAVFileChooser.h"
#include "app/KAVMediaImport.h"
#include "app/LEDManager.h"
#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRandom.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "render/KAVVideoToImageList.h"
#include "render/LEDImageProvider.h"
#include "support/SignalRecorder.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

Q_DECLARE_METATYPE(KAVFileChooser::Selection)

namespace {

// A video of 32 x 24 frames, each filled with one grey.
class GreyReader : public KAVVideoToImageList
{
public:
    QSize frameSize() const override { return QSize(32, 24); }

protected:
    void decodeFrames(int start, int count, QString &error,
                      const std::function<void(QImage &)> &take) override
    {
        if (start >= 10) {
            error = QStringLiteral("NoFrame");
            return;
        }
        for (int k = start; k < std::min(start + count, 10); ++k) {
            QImage frame(32, 24, QImage::Format_ARGB32);
            frame.fill(qRgb(20 * k, 20 * k, 20 * k));
            take(frame);
        }
    }
};
} // namespace

// Files from the operator's disk through LEDManager: the file requests by kind, imported
// pictures, backgrounds, borders and textures, firmware, the crop hand-off and colours.
class TestMediaImport : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;
    QTemporaryDir m_dir;
    QList<KAVFileChooser::Request> m_requests;

    QString src(const QString &name) const { return m_dir.filePath("src/" + name); }
    static QString resourceFolder() { return KAVResource::instance()->downloadFolder(); }
    static QStringList copies()
    {
        QStringList names = QDir(resourceFolder()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("index.json"));
        return names;
    }
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int catalogueSize()
    {
        int n = 0;
        for (const ResourceCategory &c : KAVResource::instance()->categories())
            n += c.items.size();
        return n;
    }
    static int itemCount(const QString &type)
    {
        for (const ResourceCategory &c : KAVResource::instance()->categories())
            if (c.type == type)
                return c.items.size();
        return -1;
    }
    static bool convert(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("convert"), args);
        // a GIF takes ImageMagick seconds, many more on a busy machine
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The current area becomes an empty area of that type.
    KAVRect *emptyArea(int type) { return testsupport::emptyCurrentArea(m.get(), type); }
    // The chooser answers every request with these paths.
    void answer(const QStringList &paths)
    {
        KAVFileChooser::setAnswer([this, paths](const KAVFileChooser::Request &r) {
            m_requests << r;
            return paths;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath("src")));
        QVERIFY(convert({"-size", "400x200", "xc:orange", src("wide.png")}));
        QVERIFY(convert({"-size", "30x30", "xc:navy", src("a.png")}));
        QVERIFY(convert({"-size", "31x30", "xc:teal", src("b.png")}));
        QVERIFY(convert({"-size", "32x30", "xc:olive", src("c.png")}));
        QVERIFY(convert({"-size", "20x10", "xc:red", src("a-b.png")}));
        QVERIFY(convert({"-size", "40x16", "xc:red", src("border16.png")}));
        QVERIFY(convert({"-size", "40x17", "xc:red", src("border17.png")}));
        QVERIFY(convert({"-delay", "10", "-size", "8x8", "xc:red", "xc:lime", "xc:blue", src("anim.gif")}));
        QVERIFY(QFile::copy(src("wide.png"), src("noSuffix")));
        QFile text(src("text.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture\n");
        text.close();
        QFile empty(src("empty.png"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(QFile::copy(src("empty.png"), src("empty.bin")));
        // a picture whose data break off: its header reads, its pixels do not
        {
            QFile whole(src("wide.png"));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            QFile cut(src("cut.png"));
            QVERIFY(cut.open(QIODevice::WriteOnly));
            cut.write(whole.read(whole.size() - 20));
        }
        // Pictures of more pixels than are decoded on the window's thread: a photo whose
        // left half is red and right half blue, and a plain one of another format.
        QImage photo(2000, 1200, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        QPainter(&photo).fillRect(0, 0, 1000, 1200, Qt::red);
        QVERIFY(QImageWriter(src("big.jpg"), "jpeg").write(photo));
        QImage plain(1800, 1200, QImage::Format_RGB32);
        plain.fill(Qt::darkCyan);
        QVERIFY(plain.save(src("big2.png")));
        QFile firmware(src("fw.bin"));
        QVERIFY(firmware.open(QIODevice::WriteOnly));
        firmware.write(QByteArray("\x01\x02\x00\xfe firmware", 13));
    }

    void init()
    {
        m = testsupport::freshManager(&engine);
        m->setScreenWidth(256);
        m->setScreenHeight(128);
        m_requests.clear();
        answer({});
        KAVRandom::reset();
    }
    void cleanup()
    {
        m.reset();
        KAVFileChooser::setAnswer({});
        KAVVideoToImageList::setFactory({});
        KAVRandom::reset();
        KAVClock::reset();
    }

    // Two imports drawing the same number: the second draws again.
    void sameDrawDrawsAgain()
    {
        KAVRect *area = emptyArea(1);
        KAVRandom::queue({7, 7, 9});
        m->selectFileByDialog(0, src("a.png"));
        m->selectFileByDialog(0, KAVPaths::toFileUrl(src("b.png")));
        QCOMPARE(copies(), (QStringList{"7.png", "9.png"}));
        QCOMPARE(bytes(resourceFolder() + "7.png"), bytes(src("a.png")));
        QCOMPARE(bytes(resourceFolder() + "9.png"), bytes(src("b.png")));
        QCOMPARE(area->infos.size(), 2);
    }

    // The file request of each kind: its filter and how much it selects. A cancelled
    // request changes nothing but the kind.
    void kindTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<KAVFileChooser::Selection>("selection");
        const QString pictures = "*.jpg *.jpeg *.jpe *.png *.bmp *.gif";
        const auto one = KAVFileChooser::Selection::OneFile;
        const auto several = KAVFileChooser::Selection::SeveralFiles;
        QTest::newRow("0 picture item") << 0 << pictures << several;
        QTest::newRow("1 area background") << 1 << pictures << several;
        QTest::newRow("2 video") << 2 << "*.mp4 *.avi *.mpeg *.mov *.mkv *.3gp" << one;
        QTest::newRow("3 font") << 3 << "*.ttf *.otf" << several;
        QTest::newRow("4 firmware") << 4 << "*.bin" << one;
        QTest::newRow("5 program background") << 5 << pictures << several;
        QTest::newRow("6 workbook") << 6 << "*.xlsx" << one;
        QTest::newRow("7 export folder") << 7 << "" << KAVFileChooser::Selection::Folder;
        QTest::newRow("8 controller firmware") << 8 << "*.bin" << one;
        QTest::newRow("9 border") << 9 << "*.jpg *.jpeg *.jpe *.png *.bmp" << one;
        QTest::newRow("10 texture") << 10 << "*.gif" << several;
        QTest::newRow("100 category 0") << 100 << pictures << several;
        QTest::newRow("102 category 2") << 102 << pictures << several;
        QTest::newRow("199 past the categories") << 199 << pictures << several;
        QTest::newRow("11 other") << 11 << "" << several;
        QTest::newRow("-3 other") << -3 << "" << several;
    }
    void kindTable()
    {
        QFETCH(int, kind);
        QFETCH(QString, filter);
        QFETCH(KAVFileChooser::Selection, selection);
        const int before = catalogueSize();
        SignalRecorder rec(m.get());
        m->openFileDialog(kind);
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.first().filter, filter);
        QCOMPARE(m_requests.first().selection, selection);
        QCOMPARE(m->fileDialogType(), kind);
        QCOMPARE(rec.names(), QStringList());
        QCOMPARE(m->handedOn(), QList<QVariantList>());
        QCOMPARE(catalogueSize(), before);
    }

    // Three pictures chosen at once: three items in the chooser's order, the last one
    // current, each with its own numbered copy.
    void threePicturesInOrder()
    {
        KAVRect *area = emptyArea(1);
        const QStringList chosen{src("c.png"), src("a.png"), KAVPaths::toFileUrl(src("b.png"))};
        answer(chosen);
        const QStringList before = copies();
        const int first = itemCount("gif");
        SignalRecorder rec(m.get());
        m->openFileDialog(0);
        QCOMPARE(area->infos.size(), 3);
        QCOMPARE(m->currentInfo(), area->infos.last());
        QCOMPARE(m->infoIndex(), 2);
        const QRegularExpression form("^[0-9]{1,5}\\.png$");
        QStringList names;
        for (int k = 0; k < 3; ++k) {
            KAVInfo *item = area->infos.at(k);
            QCOMPARE(item->type(), int(KAVInfo::Picture));
            QCOMPARE(item->content(), QStringLiteral("gif-%1-0").arg(first + k));
            const ResourceItem entry = KAVResource::instance()->categories().at(2).items.at(first + k);
            QCOMPARE(entry.origin, 2);
            QVERIFY2(form.match(entry.name).hasMatch(), qPrintable(entry.name));
            QCOMPARE(bytes(resourceFolder() + entry.name), bytes(KAVPaths::toLocalPath(chosen.at(k))));
            names << entry.name;
        }
        QStringList added = copies();
        for (const QString &name : before)
            added.removeAll(name);
        added.sort();
        names.sort();
        QCOMPARE(added, names);
        QCOMPARE(rec.count("resourceItemChanged"), 3);
        const SignalRecorder::Entry &announced = rec.entries().at(rec.indexOf("resourceItemChanged"));
        QCOMPARE(announced.args, (QVariantList{"gif", 0, KAVResource::instance()->resourcePaths("gif", 0, QString::number(first)), 1}));
        // the index file holds the copies
        QVERIFY(bytes(KAVResource::instance()->indexFilePath()).contains(names.first().toUtf8()));
    }

    // Pictures of many pixels are read away from the window's thread: the call returns at
    // once with the work shown as going on, and the items come in the order chosen, a small
    // picture chosen after a large one too. A picture whose header declares too many pixels
    // is still refused at once.
    void largePicturesReadAside()
    {
        KAVRect *area = emptyArea(1);
        const QString huge = testsupport::dataFile("pictures/declared-16000x16000.gif");
        answer({src("big.jpg"), src("a.png"), huge, src("big2.png")});
        const int first = itemCount("gif");
        SignalRecorder rec(m.get());
        m->openFileDialog(0);
        QCOMPARE(area->infos.size(), 0);
        QVERIFY(m->busy());
        QCOMPARE(rec.count("busyChanged"), 1);
        QCOMPARE(rec.count("commandResult"), 1);
        QVERIFY(rec.entries().at(rec.indexOf("commandResult")).args.at(1).toString()
                    .startsWith("declared-16000x16000.gif is 16000 × 16000 pixels"));

        QTRY_VERIFY(!m->busy());
        QCOMPARE(rec.count("busyChanged"), 2);
        QCOMPARE(rec.count("resourceItemChanged"), 3);
        QCOMPARE(area->infos.size(), 3);
        QCOMPARE(m->currentInfo(), area->infos.last());
        const QStringList kept{src("big.jpg"), src("a.png"), src("big2.png")};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(area->infos.at(k)->content(), QStringLiteral("gif-%1-0").arg(first + k));
            const ResourceItem entry = KAVResource::instance()->categories().at(2).items.at(first + k);
            QCOMPARE(bytes(resourceFolder() + entry.name), bytes(kept.at(k)));
        }
    }

    // While a large picture is read the operator goes on: when the area it was chosen for is
    // gone, nothing is made of it (no copy, no entry, no item); when another area became
    // current, the item goes to the one it was chosen for and the current item stays.
    void largePictureWhileTheOperatorGoesOn_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("area deleted") << true;
        QTest::newRow("another area current") << false;
    }
    void largePictureWhileTheOperatorGoesOn()
    {
        QFETCH(bool, deleted);
        KAVRect *area = emptyArea(1);
        const QPointer<KAVRect> chosenFor(area);
        const int slot = m->rectIndex();
        QVERIFY(m->addRect(0));
        KAVRect *other = m->currentRect();
        const int otherSlot = m->rectIndex();
        const int otherItems = other->infos.size();
        QVERIFY(other != area);
        m->setShowRectIndex(slot);
        const QStringList before = copies();
        const int entries = catalogueSize();
        m->selectFileByDialog(0, src("big.jpg"));
        QVERIFY(m->busy());
        if (deleted)
            m->delRect(slot);
        else
            m->setShowRectIndex(otherSlot);
        KAVInfo *current = m->currentInfo();
        m->finishWorkAside();
        QVERIFY(!m->busy());
        QCOMPARE(m->currentInfo(), current);
        QCOMPARE(other->infos.size(), otherItems);
        if (deleted) {
            QVERIFY(chosenFor.isNull());
            QCOMPARE(copies(), before);
            QCOMPARE(catalogueSize(), entries);
        } else {
            QCOMPARE(area->infos.size(), 1);
            QCOMPARE(copies().size(), before.size() + 1);
            QCOMPARE(catalogueSize(), entries + 1);
        }
    }

    // The preview of a picture of many pixels is drawn away from the window's thread: the
    // provider answers at once with the area's outline and, once the drawing is there, with
    // the drawing. After an edit it answers with the last drawing until the edited one is
    // there, and then with that one.
    void largePicturePreviewDrawnAside()
    {
        KAVRect *area = emptyArea(1);
        m->selectFileByDialog(0, src("big.jpg"));
        m->finishWorkAside();
        QCOMPARE(area->infos.size(), 1);
        const int w = area->geometry.width(), h = area->geometry.height();
        LEDImageProvider provider(m->previewWork());
        QSignalSpy drawn(m.get(), &LEDManager::previewDrawn);
        const QString id = m->previewId();
        const auto ask = [&] {
            QSize size;
            return provider.requestImage(id + "-K)SP(V-1", &size, QSize());
        };
        const auto isRed = [](QRgb p) { return qRed(p) > 180 && qBlue(p) < 80; };
        const auto isBlue = [](QRgb p) { return qBlue(p) > 180 && qRed(p) < 80; };

        const QImage first = ask();
        QCOMPARE(first.size(), QSize(w, h));
        QCOMPARE(qAlpha(first.pixel(w / 2, h / 2)), 0);
        QVERIFY(m->busy());
        QTRY_COMPARE(drawn.count(), 1);
        QCOMPARE(drawn.first().first().toString(), id);
        QVERIFY(!m->busy());
        const QImage picture = ask();
        QVERIFY(isRed(picture.pixel(2, h / 2)));
        QVERIFY(isBlue(picture.pixel(w - 3, h / 2)));
        QVERIFY(!m->busy()); // the drawing of this state is served, not drawn again

        m->setInfoMirror(true);
        QCOMPARE(ask(), picture);
        QVERIFY(m->busy());
        QTRY_COMPARE(drawn.count(), 2);
        const QImage mirrored = ask();
        QVERIFY(isBlue(mirrored.pixel(2, h / 2)));
        QVERIFY(isRed(mirrored.pixel(w - 3, h / 2)));
    }

    // Chosen files that are not imported: nothing copied, no entry, no item, a message.
    // Pictures imported, used, one removed, the catalogue read again as at the next start:
    // every remaining reference shows the file it showed before, and nothing moved.
    void importUseRemoveAndRestart()
    {
        KAVRect *area = emptyArea(1);
        const QStringList chosen{src("a.png"), src("b.png"), src("c.png")};
        answer(chosen);
        const int first = itemCount("gif");
        m->openFileDialog(0);
        QCOMPARE(area->infos.size(), 3);
        const QString kept[] = {area->infos.at(0)->content(), area->infos.at(2)->content()};
        QCOMPARE(kept[0], QStringLiteral("gif-%1-0").arg(first));
        QCOMPARE(kept[1], QStringLiteral("gif-%1-0").arg(first + 2));

        // Still shown by the area: refused.
        m->removeImportedImage(QStringLiteral("gif-%1").arg(first + 1));
        QCOMPARE(itemCount("gif"), first + 3);
        QVERIFY(!KAVResource::instance()->resourcePaths("gif", 1, QString::number(first + 1)).isEmpty());

        m->deleteCaption(1);
        QCOMPARE(area->infos.size(), 2);
        m->removeImportedImage(QStringLiteral("gif-%1").arg(first + 1));
        QVERIFY(KAVResource::instance()->resourcePaths("gif", 1, QString::number(first + 1)).isEmpty());
        QCOMPARE(area->infos.at(0)->content(), kept[0]);
        QCOMPARE(area->infos.at(1)->content(), kept[1]);

        KAVResource next(resourceFolder());
        for (int k : {0, 1}) {
            const int index = kept[k].split('-').at(1).toInt();
            const QString path = next.resourcePaths("gif", 1, QString::number(index));
            QCOMPARE(bytes(path), bytes(chosen.at(k == 0 ? 0 : 2)));
        }
        QCOMPARE(next.resourcePaths("gif", 1, QString::number(first + 1)), QString());
        // The removed position is not given again.
        answer({src("wide.png")});
        m->openFileDialog(0);
        QCOMPARE(area->infos.last()->content(), QStringLiteral("gif-%1-0").arg(first + 3));
    }

    void refused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        const QString failed = testsupport::managerText("importImageFailed");
        const QString high = testsupport::managerText("cannotAddImageWhenHeightOver16");
        // a file that is there is named, with what is wrong with it
        const QString none = testsupport::managerText("notAPicture");
        const QString damaged = testsupport::managerText("pictureDamaged");
        QTest::newRow("missing") << 0 << src("missing.png") << failed;
        QTest::newRow("not a picture") << 0 << src("text.png") << none.arg("text.png");
        QTest::newRow("empty file") << 0 << src("empty.png") << none.arg("empty.png");
        QTest::newRow("picture cut short") << 0 << src("cut.png") << damaged.arg("cut.png");
        QTest::newRow("a folder") << 0 << m_dir.filePath("src") << failed;
        QTest::newRow("web address") << 0 << "http://127.0.0.1:9/a.png" << failed;
        QTest::newRow("file URL of a share") << 0 << "file://server/share/a.png" << failed;
        QTest::newRow("resource") << 0 << ":/background/gif/b01.gif" << failed;
        QTest::newRow("background missing") << 1 << src("missing.png") << failed;
        QTest::newRow("program background not a picture") << 5 << src("text.png") << none.arg("text.png");
        QTest::newRow("border 17 high") << 9 << src("border17.png") << high;
        QTest::newRow("border not a picture") << 9 << src("text.png") << high;
        QTest::newRow("border missing") << 9 << src("missing.png") << high;
        QTest::newRow("texture missing") << 10 << src("missing.gif") << failed;
        QTest::newRow("category image not a picture") << 102 << src("text.png") << none.arg("text.png");
        QTest::newRow("border through its category") << 104 << src("border17.png") << high;
        // 35 bytes declaring a picture of 16000 x 16000: refused before it is decoded.
        const QString huge = "declared-16000x16000.gif is 16000 × 16000 pixels, more than the 4096 × 4096 "
                             "pixels a picture of its kind may have.";
        const QString declared = testsupport::dataFile("pictures/declared-16000x16000.gif");
        QTest::newRow("picture declaring 16000 x 16000") << 0 << declared << huge;
        QTest::newRow("background declaring 16000 x 16000") << 1 << declared << huge;
        QTest::newRow("texture declaring 16000 x 16000") << 10 << declared << huge;
    }
    void refused()
    {
        QFETCH(int, kind);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        KAVRect *area = emptyArea(1);
        area->bkPara = "simple-1-0";
        m->currentProgram()->bkPara = "0-0-0";
        const QStringList before = copies();
        const int entries = catalogueSize();
        SignalRecorder rec(m.get());
        m->selectFileByDialog(kind, chosen);
        QCOMPARE(copies(), before);
        QCOMPARE(catalogueSize(), entries);
        QCOMPARE(area->infos.size(), 0);
        QCOMPARE(area->bkPara, QString("simple-1-0"));
        QCOMPARE(m->currentProgram()->bkPara, QString("0-0-0"));
        QCOMPARE(rec.count("resourceItemChanged"), 0);
        QCOMPARE(rec.count("commandResult"), 1);
        QCOMPARE(rec.entries().at(rec.indexOf("commandResult")).args, (QVariantList{0, message}));
    }

    // A category position past the catalogue, or the colour category: nothing at all.
    void noSuchCategory()
    {
        for (int kind : {100 + 99, 101, 150}) {
            const QStringList before = copies();
            const int entries = catalogueSize();
            SignalRecorder rec(m.get());
            m->selectFileByDialog(kind, src("wide.png"));
            QCOMPARE(copies(), before);
            QCOMPARE(catalogueSize(), entries);
            QCOMPARE(rec.names(), QStringList());
        }
    }

    // Borders up to 16 pixels, textures and category images reach their categories.
    void resourceImages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::newRow("border 16 high") << 9 << "border16.png" << "lace";
        QTest::newRow("texture") << 10 << "anim.gif" << "XC";
        QTest::newRow("category gif") << 102 << "wide.png" << "gif";
        QTest::newRow("category simple") << 100 << "a.png" << "simple";
        QTest::newRow("name without a dot") << 102 << "noSuffix" << "gif";
    }
    void resourceImages()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, type);
        const int index = itemCount(type);
        SignalRecorder rec(m.get());
        m->selectFileByDialog(kind, KAVPaths::toFileUrl(src(file)));
        QCOMPARE(itemCount(type), index + 1);
        const QString address = KAVResource::instance()->resourcePaths(type, 0, QString::number(index));
        QVERIFY(!address.isEmpty());
        QCOMPARE(rec.names(), QStringList{"resourceItemChanged"});
        QCOMPARE(rec.entries().first().args, (QVariantList{type, 0, address, 1}));
        const QString name = KAVResource::instance()->resourcePaths(type, 2, QString::number(index));
        QVERIFY(QRegularExpression(file.contains('.') ? "^[0-9]{1,5}\\.[a-z]+$" : "^[0-9]{1,5}\\.$").match(name).hasMatch());
        QCOMPARE(bytes(resourceFolder() + name), bytes(src(file)));
    }

    // An area background from a file is imported like a picture and named by its position;
    // the file the old background named is left alone.
    void areaBackground()
    {
        KAVRect *area = emptyArea(1);
        const QString victim = KAVPaths::appFile("victim.png");
        QVERIFY(QFile::copy(src("a.png"), victim));
        area->bkPara = "4-" + QString(victim).replace("-", ")KBAKV(") + "-3";
        const int index = itemCount("gif");
        SignalRecorder rec(m.get());
        m->selectFileByDialog(1, KAVPaths::toFileUrl(src("a-b.png")));
        QCOMPARE(area->bkPara, QStringLiteral("gif-%1-3").arg(index));
        QVERIFY(QFile::exists(victim));
        QVERIFY(QFile::exists(src("a-b.png")));
        const QString name = KAVResource::instance()->resourcePaths("gif", 2, QString::number(index));
        QCOMPARE(bytes(resourceFolder() + name), bytes(src("a-b.png")));
        QCOMPARE(rec.namesAmong({"resourceItemChanged", "rectBKParaChanged", "resourceTypeStringChanged"}),
                 (QStringList{"resourceItemChanged", "rectBKParaChanged", "resourceTypeStringChanged"}));
        // a plain colour before: scale mode 0
        area->bkPara = "bkclr-#ff0000";
        m->selectFileByDialog(1, src("b.png"));
        QCOMPARE(area->bkPara, QStringLiteral("gif-%1-0").arg(index + 1));
    }

    // The program background likewise; its areas lose theirs and the program view shows.
    void programBackground()
    {
        KAVRect *area = emptyArea(1);
        area->bkPara = "simple-2-1";
        const QString victim = KAVPaths::appFile("victim2.png");
        QVERIFY(QFile::copy(src("a.png"), victim));
        m->currentProgram()->bkPara = "4-" + QString(victim).replace("-", ")KBAKV(") + "-2";
        const int index = itemCount("gif");
        SignalRecorder rec(m.get());
        m->selectFileByDialog(5, src("c.png"));
        QCOMPARE(m->currentProgram()->bkPara, QStringLiteral("gif-%1-2").arg(index));
        QVERIFY(QFile::exists(victim));
        for (KAVRect *r : m->currentProgram()->rects)
            if (r)
                QCOMPARE(r->bkPara, QString("0-0-0"));
        QCOMPARE(rec.names().first(), QString("resourceItemChanged"));
        QCOMPARE(rec.names().last(), QString("switchToProgramView"));
        QVERIFY(rec.count("rectBKParaChanged") >= 1);
        QVERIFY(rec.count("programBKParaChanged") >= 2);
    }

    // Firmware by communication mode, and what each hands on.
    void firmware_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");   // key, "" for none
        QTest::addColumn<bool>("loaded");       // the transfer image holds the file
        QTest::addColumn<QVariantList>("handed"); // one call, or none
        QTest::addColumn<bool>("chooseControllers");
        const QString fw = "fw.bin";
        // no controller hotspot here: the model read fails and nothing is loaded or sent (the
        // transfer has its own tests)
        QTest::newRow("direct") << 0 << 4 << fw << "=NoConnectedMsg" << false << QVariantList() << false;
        QTest::newRow("direct, zero bytes") << 0 << 4 << "empty.bin" << "readUpgradeFileError" << false << QVariantList() << false;
        QTest::newRow("direct, missing") << 0 << 4 << "missing.bin" << "readUpgradeFileError" << false << QVariantList() << false;
        QTest::newRow("bluetooth") << 4 << 4 << fw << "" << true << QVariantList() << false;
        QTest::newRow("local network") << 1 << 4 << fw << "" << false << QVariantList() << true;
        QTest::newRow("server") << 2 << 4 << fw << "" << false << QVariantList() << true;
        QTest::newRow("cloud") << 3 << 4 << fw << "" << false << QVariantList() << true;
        QTest::newRow("controller list") << 1 << 8 << fw << "" << true << QVariantList() << false;
        // the direct link and the cloud keep nothing here: the cloud uploads the file itself
        QTest::newRow("controller list, direct") << 0 << 8 << fw << "" << false << QVariantList() << false;
        QTest::newRow("controller list, cloud") << 3 << 8 << fw << "" << false
                                                << QVariantList() << false;
    }
    void firmware()
    {
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(bool, loaded);
        QFETCH(QVariantList, handed);
        QFETCH(bool, chooseControllers);
        m->setCommunicationMode(mode);
        m->setClientNum("A1,B2");
        const QString path = src(file);
        SignalRecorder rec(m.get());
        m->selectFileByDialog(kind, KAVPaths::toFileUrl(path));
        QCOMPARE(m->transferImage(), loaded ? bytes(path) : QByteArray());
        // the generator's output is not the firmware buffer
        QCOMPARE(m->generator()->data, QByteArray());
        for (QVariant &v : handed)
            if (v == QVariant("@"))
                v = path;
        QCOMPARE(m->handedOn(), handed.isEmpty() ? QList<QVariantList>() : QList<QVariantList>{handed});
        // the direct link's model read runs away from the window: its failure comes later
        QTRY_COMPARE(rec.count("commandResult"), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(rec.entries().at(rec.indexOf("commandResult")).args,
                     (QVariantList{0, message.startsWith('=') ? message.mid(1)
                                                               : testsupport::managerText(message.toLatin1().constData())}));
        // without the account's device list no device's model is known: nothing is uploaded,
        // and each device is told why
        QCOMPARE(rec.count("cloudStatusChanged"), 0);
        if (mode == 3 && kind == 8) {
            QCOMPARE(rec.count("sendByNetStateChanged"), 2);
            QCOMPARE(rec.entries().at(rec.indexOf("sendByNetStateChanged")).args,
                     (QVariantList{"A1", testsupport::managerText("upgradeModelUnknown"), -1}));
        }
        QCOMPARE(rec.count("cloudOperate"), chooseControllers ? 1 : 0);
        if (chooseControllers)
            QCOMPARE(rec.entries().at(rec.indexOf("cloudOperate")).args, (QVariantList{9, path}));
    }

    // The export folder goes to the export; a workbook waits for its editor.
    void folderAndWorkbook()
    {
        m->setInfoContent("Folder export");
        answer({m_dir.path()});
        m->openFileDialog(7);
        const QString exported = m_dir.filePath("LedRom");
        QVERIFY(QFileInfo(exported).size() > 0);
        QFile::remove(exported);
        answer({});
        m->openFileDialog(7);
        QVERIFY(!QFile::exists(exported));
        SignalRecorder rec(m.get());
        m->selectFileByDialog(6, src("book.xlsx"));
        QCOMPARE(m->fileDialogType(), 6);
        QCOMPARE(m->handedOn().size(), 0);
        QCOMPARE(rec.names(), QStringList());
    }

    // The crop popup opens on the catalogue picture with the stored crop or the whole
    // picture; only whole crops are stored.
    void pictureCrop()
    {
        emptyArea(1);
        m->selectFileByDialog(0, src("wide.png"));
        KAVInfo *item = m->currentInfo();
        const QString address = KAVResource::instance()->resourcePaths("gif", 0, item->content().split('-').at(1));
        SignalRecorder rec(m.get());
        m->openCuttingView();
        QCOMPARE(rec.names(), QStringList{"imageSelected"});
        QCOMPARE(rec.entries().first().args, (QVariantList{address, 0, 0, 400, 200}));

        m->imageIntercepted("10-20-30-40");
        QCOMPARE(item->cutPara(), QString("10-20-30-40"));
        for (const char *bad : {"NaN-NaN-NaN-NaN", "1-2-3", "-1-2-3-4", ""}) {
            m->imageIntercepted(bad);
            QCOMPARE(item->cutPara(), QString("10-20-30-40"));
        }
        rec.clear();
        m->openCuttingView();
        QCOMPARE(rec.entries().first().args, (QVariantList{address, 10, 20, 30, 40}));
    }

    // A video's start frame is saved for the popup and deleted when it closes, however.
    void videoFrame_data()
    {
        QTest::addColumn<QString>("para");
        QTest::newRow("closed") << "";
        QTest::newRow("NaN") << "NaN-NaN-NaN-NaN";
        QTest::newRow("cropped") << "1-2-3-4";
    }
    void videoFrame()
    {
        QFETCH(QString, para);
        KAVClock::setFixed(QDateTime(QDate(2024, 1, 2), QTime(15, 4, 5)));
        KAVRect *area = emptyArea(KAVInfo::Video);
        KAVVideoToImageList::setFactory([] { return new GreyReader; });
        area->infos << new KAVInfo(KAVInfo::Video, 2, area);
        m->setShowRectIndex(m->rectIndex());
        KAVInfo *video = m->currentInfo();
        QCOMPARE(video->type(), int(KAVInfo::Video));
        const QString crop = video->cutPara();
        SignalRecorder rec(m.get());
        m->openCuttingView();
        const QString frame = KAVPaths::appFile("20240102150405_v.png");
        QCOMPARE(rec.names(), QStringList{"imageSelected"});
        QCOMPARE(rec.entries().first().args, (QVariantList{KAVPaths::toFileUrl(frame), 0, 0, 32, 24}));
        QVERIFY(QFile::exists(frame));
        QCOMPARE(QImage(frame).size(), QSize(32, 24));
        m->imageIntercepted(para);
        QVERIFY(!QFile::exists(frame));
        QCOMPARE(video->captureImagePath(), QString());
        QCOMPARE(video->cutPara(), KAVMediaImport::isCropText(para) ? para : crop);
    }

    void smallMembers()
    {
        SignalRecorder rec(m.get());
        m->handleProgress(0.5, 3, 10);
        m->handleResult("why");
        QCOMPARE(rec.entries().at(0).args, (QVariantList{"50.00%", 3, 10, false}));
        QCOMPARE(rec.entries().at(1).args, (QVariantList{0, "why"}));

        const QString doomed = m_dir.filePath("doomed.png");
        QVERIFY(QFile::copy(src("a.png"), doomed));
        m->deleteFile(KAVPaths::toFileUrl(doomed));
        QVERIFY(!QFile::exists(doomed));
        QVERIFY(QFile::copy(src("a.png"), doomed));
        m->deleteFile(doomed);
        QVERIFY(!QFile::exists(doomed));
        m->deleteFile("http://127.0.0.1:9/a.png");
        m->deleteFile(m_dir.filePath("src")); // a folder stays
        QVERIFY(QFileInfo(m_dir.filePath("src")).isDir());
    }

    void userColours()
    {
        emptyArea(0);
        SignalRecorder rec(m.get());
        const QString shown = m->showColors().first();
        m->addUserColor(QColor(shown));
        QCOMPARE(rec.names(), QStringList());
        m->addUserColor(QColor("#123456"));
        m->addUserColor(QColor("#abcdef"));
        QCOMPARE(QSettings().value("userColors").toString(), QString("#123456,#abcdef"));
        QCOMPARE(rec.names(), (QStringList{"showColorsChanged", "showColorsChanged"}));
        rec.clear();
        const int index = itemCount("color");
        m->addUserColor(QColor("#fedcba"), 1);
        QCOMPARE(itemCount("color"), index + 1);
        QCOMPARE(rec.names(), QStringList{"resourceItemChanged"});
        QCOMPARE(rec.entries().first().args, (QVariantList{"color", 0, "#fedcba", 1}));
        QCOMPARE(KAVResource::instance()->resourcePaths("color", 0, QString::number(index)), QString("#fedcba"));
    }

    // The real dialog: two files chosen in the dialog's order; cancelled, nothing.
    void realDialog()
    {
        KAVFileChooser::setAnswer({});
        KAVRect *area = emptyArea(1);
        // Answers the dialog once its own event loop runs (an answer given while it is still
        // being shown would be lost and leave it open), again on every tick until it closes.
        auto driveDialog = [this](bool accept) {
            auto *timer = new QTimer(this);
            timer->setInterval(20);
            const int baseLevel = QThread::currentThread()->loopLevel();
            connect(timer, &QTimer::timeout, this, [this, accept, baseLevel] {
                if (QThread::currentThread()->loopLevel() <= baseLevel)
                    return;
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                if (!accept) {
                    dialog->reject();
                    return;
                }
                dialog->setDirectory(m_dir.filePath("src"));
                // The dialog leaves its file name field alone while that field has the focus.
                if (QWidget *focused = dialog->focusWidget())
                    focused->clearFocus();
                dialog->selectFile("\"c.png\" \"a.png\"");
                static_cast<QDialog *>(dialog)->accept();
            });
            timer->start();
            return std::unique_ptr<QTimer>(timer);
        };
        {
            const auto driver = driveDialog(true);
            m->openFileDialog(0);
        }
        QCOMPARE(area->infos.size(), 2);
        const auto &items = KAVResource::instance()->categories().at(2).items;
        auto fileOf = [&](KAVInfo *item) {
            return resourceFolder() + items.at(item->content().split('-').at(1).toInt()).name;
        };
        QCOMPARE(bytes(fileOf(area->infos.at(0))), bytes(src("c.png")));
        QCOMPARE(bytes(fileOf(area->infos.at(1))), bytes(src("a.png")));

        const int entries = catalogueSize();
        SignalRecorder rec(m.get());
        {
            const auto driver = driveDialog(false);
            m->openFileDialog(9);
        }
        QCOMPARE(m->fileDialogType(), 9);
        QCOMPARE(catalogueSize(), entries);
        QCOMPARE(rec.names(), QStringList());
    }

    // The request for play data reaches the generator, whose image comes back with its end.
    void generationRequest()
    {
        QSignalSpy done(m->generator(), &GenerateData::genComplete);
        emit m->generateCurrentScreenData(m->currentScreen());
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(!m->generator()->data.isEmpty());
    }

    // Generation progress reaches the popup as a percentage with two decimals.
    void generationProgress()
    {
        QSignalSpy spy(m.get(), &LEDManager::progressChanged);
        emit m->generator()->progress(0.12345);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), (QList<QVariant>{QStringLiteral("12.35%"), 0, 0, false}));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestMediaImport)
#include "tst_mediaimport.moc"
