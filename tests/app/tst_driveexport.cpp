#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>

#include <memory>

#include "app/KAVDriveExport.h"
#include "app/LEDManager.h"
#include "generate/BigBuffer.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "support/PeerFrames.h"
#include "support/ManagerFixture.h"
#include "support/ScreenFixtures.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

namespace {
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The export of the current screen's play data to a drive: the volume list, the file
// "LedRom" at the chosen volume's root, and what is refused.
class TestDriveExport : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;
    // stands in for the file system's root, with a stick mounted under media and a
    // volume without a name under mnt
    std::unique_ptr<QTemporaryDir> fakeRoot;
    QString stickPath, plainPath;
    QString stickEntry() const { return "USB (1)(" + stickPath + ")"; }
    QString under(const QString &relative) const { return QDir(fakeRoot->path()).filePath(relative); }

    QVariantList lastResult(const SignalRecorder &rec) const
    {
        for (int i = rec.entries().size() - 1; i >= 0; --i)
            if (rec.entries().at(i).name == QLatin1String("commandResult"))
                return rec.entries().at(i).args;
        return {};
    }
    // The peer's reading of controller data (the image from its fourth byte).
    static QJsonObject readSent(const QByteArray &sent)
    {
        return testsupport::readPlayData(sent, {"--sent"});
    }

private slots:
    void init()
    {
        fakeRoot = std::make_unique<QTemporaryDir>();
        stickPath = under("media/operator/USB1");
        plainPath = under("mnt/plain");
        QVERIFY(QDir().mkpath(stickPath) && QDir().mkpath(plainPath));
        const QString s = stickPath, p = plainPath, r = fakeRoot->path();
        KAVDriveExport::setSystemRoot(r);
        KAVDriveExport::setProvider([s, p, r] {
            return QList<KAVDriveExport::Volume>{{"root", r}, {"USB (1)", s}, {QString(), p}, {p, p}};
        });
        m = testsupport::freshManager(&engine);
        m->setInfoContent("Export 42");
    }
    void cleanup()
    {
        m.reset();
        KAVDriveExport::setProvider({});
        KAVDriveExport::setSystemRoot(QString());
    }

    void drivers()
    {
        // the root file system is no drive to export to
        QCOMPARE(m->drivers(), (QStringList{stickEntry(), plainPath, plainPath}));
        SignalRecorder rec(m.get());
        m->setDrivers({"ignored"});
        QCOMPARE(rec.names(), QStringList{"driversChanged"});
    }

    // Only removable and mounted media are offered: what is mounted under media, run/media
    // and mnt, and volumes on a block device the system marks removable.
    void onlyMedia_data()
    {
        QTest::addColumn<QString>("rootPath");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("offered");
        QTest::newRow("the root") << "" << "/dev/sda1" << false;
        QTest::newRow("home") << "home" << "/dev/sda2" << false;
        QTest::newRow("boot") << "boot" << "/dev/sda3" << false;
        QTest::newRow("media itself") << "media" << "" << false;
        QTest::newRow("a stick under media") << "media/operator/STICK" << "/dev/sdb1" << true;
        QTest::newRow("a card under run/media") << "run/media/operator/CARD" << "/dev/mmcblk0p1" << true;
        QTest::newRow("a volume under mnt") << "mnt/usb" << "" << true;
        QTest::newRow("mnt itself") << "mnt" << "" << false;
        QTest::newRow("a name that only begins alike") << "mntx/usb" << "" << false;
        QTest::newRow("removable partition elsewhere") << "srv/stick" << "/dev/sdc1" << true;
        QTest::newRow("removable disk elsewhere") << "srv/disk" << "/dev/sdc" << true;
        QTest::newRow("fixed disk elsewhere") << "srv/data" << "/dev/sdd1" << false;
        QTest::newRow("a device not in the list") << "srv/other" << "/dev/sdz9" << false;
    }
    void onlyMedia()
    {
        QFETCH(QString, rootPath);
        QFETCH(QString, device);
        QFETCH(bool, offered);
        // the system's block devices: sdc removable with its partition sdc1, sdd fixed
        auto write = [this](const QString &relative, const QByteArray &text) {
            QVERIFY(QDir().mkpath(QFileInfo(under(relative)).path()));
            QFile f(under(relative));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("sys/devices/block/sdc/removable", "1\n");
        QVERIFY(QDir().mkpath(under("sys/devices/block/sdc/sdc1")));
        write("sys/devices/block/sdd/removable", "0\n");
        QVERIFY(QDir().mkpath(under("sys/devices/block/sdd/sdd1")));
        QVERIFY(QDir().mkpath(under("sys/class/block")));
        for (const QString &link : {"sdc", "sdc/sdc1", "sdd/sdd1"})
            QVERIFY(QFile::link(under("sys/devices/block/" + link),
                                under("sys/class/block/" + link.section('/', -1))));
        const QString path = rootPath.isEmpty() ? fakeRoot->path() : under(rootPath);
        QVERIFY(QDir().mkpath(path));
        KAVDriveExport::setProvider([path, device] {
            return QList<KAVDriveExport::Volume>{{"volume", path, device}};
        });
        QCOMPARE(m->drivers().size(), offered ? 1 : 0);
    }

    // "LedRom" at the root holds the whole image: its 24-bit head is the file's length
    // minus 15 and the rest is play data a controller accepts.
    void writesLedRom_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("name(root)") << true;
        QTest::newRow("root alone") << false;
    }
    void writesLedRom()
    {
        QFETCH(bool, named);
        const QString root = named ? stickPath : plainPath;
        SignalRecorder rec(m.get());
        m->saveDataToFile(named ? stickEntry() : plainPath);
        // the result names the file written, not a send
        QCOMPARE(lastResult(rec), (QVariantList{0, testsupport::managerText("ExportWritten")
                                                       .arg(QDir::toNativeSeparators(QDir(root).filePath("LedRom")))}));
        const QByteArray image = bytes(QDir(root).filePath("LedRom"));
        QVERIFY(image.size() > 100);
        const int head = (quint8(image[0]) << 16) | (quint8(image[1]) << 8) | quint8(image[2]);
        QCOMPARE(head, image.size() - 15);
        const QJsonObject read = readSent(image.mid(3));
        QVERIFY2(!read.isEmpty(), "the peer refused the exported data");
        QVERIFY(read["phone"].toObject()["json"].toString().contains("Export 42"));
        // nothing beside the mount point
        QVERIFY(!QFile::exists(root + "LedRom"));
        // a one-off generation keeps no rooms for a next run
        QCOMPARE(BigBuffer::keptRoomCount(), 0);
    }

    // Content that had to be cut is said before the export's result, as on every road.
    void cutContentIsSaid()
    {
        QTemporaryDir dir;
        fixtures::pictureRepeatedTooOften(m->currentRect(), dir.filePath("p.png"));
        SignalRecorder rec(m.get());
        m->saveDataToFile(stickEntry());
        QStringList said;
        for (const auto &e : rec.entries())
            if (e.name == QLatin1String("commandResult"))
                said << e.args.at(1).toString();
        QCOMPARE(said, (QStringList{QCoreApplication::translate("GenerateData", "dataCut"),
                                    testsupport::managerText("ExportWritten")
                                        .arg(QDir::toNativeSeparators(QDir(stickPath).filePath("LedRom")))}));
        QVERIFY(QFile::exists(QDir(stickPath).filePath("LedRom")));
    }

    void replacesAnExistingFile()
    {
        const QString target = QDir(stickPath).filePath("LedRom");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(50000, 'x'));
        old.close();
        m->saveDataToFile(stickEntry());
        const QByteArray image = bytes(target);
        QVERIFY(!image.contains(QByteArray(1000, 'x')));
        QCOMPARE((quint8(image[0]) << 16) | (quint8(image[1]) << 8) | quint8(image[2]), image.size() - 15);
    }

    // A folder in the way of the file: the export fails and leaves it as it was.
    void unwritableTarget()
    {
        QVERIFY(QDir(stickPath).mkpath("LedRom/keep"));
        SignalRecorder rec(m.get());
        m->saveDataToFile(stickEntry());
        QCOMPARE(lastResult(rec), (QVariantList{0, testsupport::managerText("ExportNotWritten")
                                                       .arg(QDir::toNativeSeparators(QDir(stickPath).filePath("LedRom")))}));
        QVERIFY(QFileInfo(QDir(stickPath).filePath("LedRom/keep")).isDir());
        QCOMPARE(QDir(stickPath).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An entry the current list does not hold (a stick pulled out meanwhile) is refused.
    void entryNotInTheList_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("unknown volume") << "USB (2)(/no/such/stick)";
        QTest::newRow("empty") << "";
    }
    void entryNotInTheList()
    {
        QFETCH(QString, entry);
        SignalRecorder rec(m.get());
        m->saveDataToFile(entry);
        QCOMPARE(lastResult(rec), (QVariantList{0, testsupport::managerText("ExportNoDrive")}));
        QVERIFY(!QFile::exists(QDir(stickPath).filePath("LedRom")));
    }

    // The largest image the 24-bit length describes is exported; 16 MiB is refused.
    void imageSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("one byte under 16 MiB") << qint64(16 * 1048576 - 1) << true;
        QTest::newRow("16 MiB") << qint64(16 * 1048576) << false;
        QTest::newRow("far beyond") << qint64(40 * 1048576) << false;
    }
    void imageSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, fits);
        QCOMPARE(KAVDriveExport::fits(size), fits);
    }

    // A root path holding "(" is found whole.
    void rootWithParenthesis()
    {
        QVERIFY(QDir(stickPath).mkpath("odd(1)"));
        const QString odd = QDir(stickPath).filePath("odd(1)");
        KAVDriveExport::setProvider([odd] { return QList<KAVDriveExport::Volume>{{"Stick", odd}}; });
        m->saveDataToFile("Stick(" + odd + ")");
        QVERIFY(QFile::exists(QDir(odd).filePath("LedRom")));
    }

    // A screen that fails its check writes nothing and shows the check's message.
    void screenFailingItsCheck()
    {
        m->currentScreen()->clearPrograms();
        const QString problem = m->checkScreenBeforeSend(m->currentScreen());
        QVERIFY(!problem.isEmpty());
        SignalRecorder rec(m.get());
        m->saveDataToFile(stickEntry());
        QCOMPARE(lastResult(rec), (QVariantList{0, problem}));
        QVERIFY(!QFile::exists(QDir(stickPath).filePath("LedRom")));
    }

    // Overlapping areas: the problem first, then the question whether to split them.
    void overlapAsksToSplit()
    {
        KAVScreen *s = m->currentScreen();
        KAVProgram *p = s->programs.first();
        p->firstRect()->geometry = QRect(0, 0, s->width() / 2 + 8, s->height());
        auto *second = new KAVRect(s->width() / 2, s->height());
        second->infos << new KAVInfo(0, 2, second);
        second->infos.first()->setContent("Second");
        p->addRect(second);
        second->geometry = QRect(s->width() / 2, 0, s->width() / 2, s->height());
        const QString problem = m->checkScreenBeforeSend(s);
        QVERIFY(problem.startsWith("RIT|"));
        SignalRecorder rec(m.get());
        m->saveDataToFile(stickEntry());
        const QString text = problem.mid(4);
        if (m->canSplitProgram())
            QCOMPARE(lastResult(rec), (QVariantList{0xFE, text + "<br>" + testsupport::managerText("Do you want to use the automatic split rectangle function")}));
        else
            QCOMPARE(lastResult(rec), (QVariantList{0, text}));
        QVERIFY(!QFile::exists(QDir(stickPath).filePath("LedRom")));
        QVERIFY2(m->canSplitProgram(), "the question is asked for areas that can be split");
    }
};

SORVANE_NETWORK_TEST_MAIN(TestDriveExport)
#include "tst_driveexport.moc"
