#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include "app/KAVAutosave.h"
#include "app/KAVFileChooser.h"
#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVRect.h"
#include "render/KAVFFmpeg.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// A program whose FFmpeg libraries are missing (or of another major version): the loader
// is pointed at a folder without them, before anything loads a video in this process.
// Choosing a real video tells the operator, in the operator's language, what video needs,
// and the area keeps what it had.
class TestVideoWithoutFFmpeg : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath("nolibs")));
        // Libraries of some other major version only: names the loader must not take.
        for (const char *name : {"libavformat.so.1", "libavcodec.so.1", "libavutil.so.1",
                                 "libswscale.so.1"}) {
            QFile f(m_dir.filePath(QStringLiteral("nolibs/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        qputenv("SORVANE_FFMPEG_DIR", QFile::encodeName(m_dir.filePath("nolibs")));
        QProcess p;
        p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc=size=64x32:rate=10:duration=2", "-c:v", "mpeg4",
                           m_dir.filePath("clip.mp4")});
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
    }

    void videoNeedsTheLibraries_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 2;
        QTest::newRow("German") << 1;
    }
    void videoNeedsTheLibraries()
    {
        QFETCH(int, language);
        std::unique_ptr<LEDManager> m = testsupport::freshManager(&engine);
        m->setLanguageIndex(language);
        m->setMainViewEdition(2);
        m->clearRect();
        QVERIFY(m->addRect(4));
        m->setShowRectIndex(m->rectCount() - 1);
        KAVInfo *item = m->currentInfo();
        QVERIFY(item && item->type() == KAVInfo::Video);
        item->setCaptureStart(3);
        item->setCaptureLength(17);
        const QString para = item->paraString(true);

        QSignalSpy results(m.get(), &LEDManager::commandResult);
        KAVFileChooser::setAnswer([this](const KAVFileChooser::Request &) {
            return QStringList{m_dir.filePath("clip.mp4")};
        });
        m->openFileDialog(2);
        KAVFileChooser::setAnswer({});

        QVERIFY(!KAVFFmpeg::functions());
        QCOMPARE(item->paraString(true), para);
        QCOMPARE(results.count(), 1);
        const QString said = results.first().at(1).toString();
        QCOMPARE(said, testsupport::managerText("videoNeedsFFmpeg").arg(KAVFFmpeg::libraryNames()));
        QVERIFY2(said.contains(QStringLiteral("libavformat.so.%1").arg(LIBAVFORMAT_VERSION_MAJOR)),
                 qPrintable(said));
        if (language == 1)
            QVERIFY2(said.contains(QStringLiteral("Bibliotheken")), qPrintable(said));
        m->setLanguageIndex(2);
    }

    // A project that already holds a video, read at the start or opened: its video area
    // would stay black without a word. It is said once, with the libraries it needs.
    void aProjectWithAVideoSaysSoOnce()
    {
        {
            std::unique_ptr<LEDManager> m = testsupport::freshManager(&engine);
            m->setMainViewEdition(2);
            m->clearRect();
            QVERIFY(m->addRect(4));
            m->setShowRectIndex(m->rectCount() - 1);
            QVERIFY(m->currentInfo() && m->currentInfo()->type() == KAVInfo::Video);
            m->setInfoContent(m_dir.filePath("clip.mp4"));
            QVERIFY(!m->currentInfo()->content().isEmpty());
            QVERIFY(m->writeProjectFile("default"));
            QVERIFY(m->writeProjectFile("withvideo"));
            m->setQuitAction([] {});
            m->autosave()->stop();
        }
        const QString said = testsupport::managerText("projectVideosNeedFFmpeg").arg(KAVFFmpeg::libraryNames());
        std::unique_ptr<LEDManager> m = std::make_unique<LEDManager>(qobject_cast<QApplication *>(qApp), &engine, 2);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->showStartMessages();
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().at(1).toString(), said);
        // opened again in the same run: already said
        m->openProjectFile("withvideo");
        QCOMPARE(results.count(), 1);
        m->setQuitAction([] {});
        m->autosave()->stop();
    }
};

SORVANE_NETWORK_TEST_MAIN(TestVideoWithoutFFmpeg)
#include "tst_videowithoutffmpeg.moc"
