#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include "app/KAVFileChooser.h"
#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVRect.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// Choosing the file of a video area, with videos made by ffmpeg: the area takes a video
// it can read, shows the clip's own length, and keeps what it had when the file is not a
// video it can read.
class TestVideoChoice : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    QTemporaryDir m_dir;
    std::unique_ptr<LEDManager> m;

    QString file(const QString &name) const { return m_dir.filePath(name); }

    static bool ffmpeg(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("ffmpeg"),
                QStringList{"-nostdin", "-loglevel", "error", "-y"} + args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit
               && p.exitCode() == 0;
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // The current item of a fresh video area, through the panel's road.
    KAVInfo *videoArea()
    {
        m->clearRect();
        if (!m->addRect(4))
            return nullptr;
        m->setShowRectIndex(m->rectCount() - 1);
        KAVInfo *item = m->currentInfo();
        return item && item->type() == KAVInfo::Video ? item : nullptr;
    }
    // Chooses path as the panel's "SelectVideo" does.
    void choose(const QString &path)
    {
        KAVFileChooser::setAnswer([path](const KAVFileChooser::Request &) { return QStringList{path}; });
        m->openFileDialog(2);
        KAVFileChooser::setAnswer({});
    }
    // The panel's clock of a number of frames (hours:minutes:seconds at videoFPS).
    QString clock(int frames) const
    {
        const int s = frames / qMax(1, m->videoFPS());
        return QString::asprintf("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The clip of the report: 30 s, 1280 x 720, 25 frames per second.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=30",
                        "-c:v", "mpeg4", "-q:v", "31", "-pix_fmt", "yuv420p", file("clip.mp4")}));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x32:rate=10:duration=4",
                        "-c:v", "mpeg4", "-pix_fmt", "yuv420p", file("short.mkv")}));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x16:rate=5:duration=2",
                        file("anim.gif")}));
        // Hostile files: what the chooser may be given under a video's name.
        QByteArray noise(64 * 1024, '\0');
        quint32 x = 2463534242u;
        for (char &c : noise) {
            x ^= x << 13; x ^= x >> 17; x ^= x << 5;
            c = char(x);
        }
        writeFile(file("noise.mp4"), noise);
        writeFile(file("empty.mp4"), QByteArray());
        writeFile(file("text.avi"), "not a video at all\n");
        QFile gif(file("anim.gif"));
        QVERIFY(gif.open(QIODevice::ReadOnly));
        writeFile(file("cut.gif"), gif.read(40)); // a GIF cut inside its header
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", file("sound.mkv")}));
    }

    void init()
    {
        m = testsupport::freshManager(&engine);
        m->setMainViewEdition(2);
        m->setScreenWidth(128);
        m->setScreenHeight(64);
    }
    void cleanup() { m.reset(); }

    // The panel shows the length of the used stretch, which a new video makes the whole
    // clip: "Length" reads the clip's own length, in the clip's frames at its rate.
    void newVideoShowsItsWholeLength()
    {
        KAVInfo *item = videoArea();
        QVERIFY(item);
        choose(file("clip.mp4"));
        QCOMPARE(item->content(), file("clip.mp4"));
        QCOMPARE(m->videoFPS(), 25);
        QCOMPARE(m->videoDuration(), 750);
        QCOMPARE(m->captureStart(), 0);
        QCOMPARE(m->captureLength(), 750);
        QCOMPARE(clock(m->captureLength()), QString("00:00:30"));

        // The next video starts whole again, at its own rate.
        choose(file("short.mkv"));
        QCOMPARE(m->videoFPS(), 10);
        QCOMPARE(m->captureLength(), m->videoDuration());
        QCOMPARE(clock(m->captureLength()), QString("00:00:04"));
    }

    // Right after a clip is chosen, every value of the manager that changed is announced:
    // the panel reads "Length" and the one-second least length in the clip's frames at its
    // rate, so a rate left unannounced shows 750 frames of a 25 fps clip as 50 s.
    void newVideoAnnouncesWhatChanged()
    {
        QVERIFY(videoArea());
        const QMetaObject *meta = m->metaObject();
        for (const QString &name : {QString("clip.mp4"), QString("short.mkv"), QString("clip.mp4")}) {
            QMap<QString, QVariant> before;
            QMap<QString, std::shared_ptr<QSignalSpy>> spies;
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty p = meta->property(i);
                const QByteArray property(p.name());
                if (!p.hasNotifySignal() || !(property.startsWith("video") || property.startsWith("capture")))
                    continue;
                before.insert(p.name(), p.read(m.get()));
                spies.insert(p.name(), std::make_shared<QSignalSpy>(
                                           m.get(), QByteArray("2" + p.notifySignal().methodSignature()).constData()));
            }
            QVERIFY(before.contains("videoFPS"));
            choose(file(name));
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const QVariant now = meta->property(meta->indexOfProperty(it.key().toLatin1().constData())).read(m.get());
                if (now != it.value())
                    QVERIFY2(spies.value(it.key())->count() > 0,
                             qPrintable(name + ": " + it.key() + " changed from " + it.value().toString()
                                        + " to " + now.toString() + " unannounced"));
            }
        }
    }

    // A file the reader cannot take as a video leaves the area's video as it was, and
    // the operator reads why, with the file's name.
    void unreadableFileKeepsTheVideo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("random bytes named .mp4") << "noise.mp4";
        QTest::newRow("empty file") << "empty.mp4";
        QTest::newRow("text named .avi") << "text.avi";
        QTest::newRow("GIF cut in its header") << "cut.gif";
        QTest::newRow("sound without pictures") << "sound.mkv";
        QTest::newRow("no such file") << "missing.mp4";
    }
    void unreadableFileKeepsTheVideo()
    {
        QFETCH(QString, name);
        KAVInfo *item = videoArea();
        QVERIFY(item);
        choose(file("short.mkv"));
        m->setCaptureStart(5);
        m->setCaptureLength(20);
        const QString para = item->paraString(true);
        const int duration = m->videoDuration();
        QVERIFY(duration > 0);

        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QSignalSpy content(m.get(), &LEDManager::infoContentChanged);
        choose(file(name));
        QCOMPARE(m->currentInfo(), item);
        QCOMPARE(item->paraString(true), para);
        QCOMPARE(m->videoDuration(), duration);
        QCOMPARE(content.count(), 0);
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().at(1).toString(),
                 testsupport::managerText("videoUnreadable").arg(name));
    }

    // A GIF that can be read is a video like any other.
    void readableGifIsTaken()
    {
        KAVInfo *item = videoArea();
        QVERIFY(item);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        choose(file("anim.gif"));
        QCOMPARE(item->content(), file("anim.gif"));
        QVERIFY(m->videoDuration() > 0);
        QCOMPARE(results.count(), 0);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestVideoChoice)
#include "tst_videochoice.moc"
