#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTranslator>

#include "app/KAVFontList.h"
#include "model/KAVScreenJson.h"
#include "app/KAVLanguages.h"
#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "support/TestSupport.h"

// The operator's road through the editing state: build a project, leave, start again.
class TestWorkflow : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;

    LEDManager *make() { return new LEDManager(qobject_cast<QApplication *>(qApp), &engine, 2); }

    // The documents of every screen as a reader sees them (each passed through it once).
    static QStringList documents(LEDManager &m)
    {
        QStringList texts;
        for (const ScreenGroup *g : m.screenGroups()) {
            texts << g->screenName << QString::number(g->curIndex) << g->usedControllerNum.join('|');
            for (KAVScreen *s : g->screens) {
                bool unknownArea = false;
                std::unique_ptr<KAVScreen> read(m.readScreenJson(m.writeScreenJson(s), &unknownArea));
                texts << QString::fromUtf8(QJsonDocument(m.writeScreenJson(read.get())).toJson());
            }
        }
        return texts;
    }

private slots:
    void buildLeaveAndReopen()
    {
        QSettings().setValue("isAgreeStateMent", 1);
        QStringList saved;
        {
            std::unique_ptr<LEDManager> m(make());
            m->addScreen();
            m->setMainViewEdition(1);
            m->setScreenWidth(192);
            m->setScreenHeight(64);
            m->addProgram();
            QVERIFY(m->addRect(0));
            QVERIFY(m->addRect(1));
            QVERIFY(m->addRect(2));
            m->reLayoutRect(8);
            QCOMPARE(m->currentProgram()->LayoutIndex, 8);
            m->setScreenRotate(2);
            QCOMPARE(m->screenRotate(), 2);
            m->setProgramPlayMode(2);
            m->setProgramPlayModePara("45");
            m->saveToFile("work");
            saved = documents(*m);
            m->exitApplication(); // saves "default"
        }
        QVERIFY(QFile::exists(KAVPaths::appFile("default.prjg")));
        QVERIFY(QFile::exists(KAVPaths::appFile("work.prjg")));

        std::unique_ptr<LEDManager> again(make());
        const QStringList reopened = documents(*again);
        QCOMPARE(reopened, saved);
        QCOMPARE(again->screenGroups().size(), 2);
        QCOMPARE(again->currentProgram(), again->currentScreen()->programs.first());

        // the other project, opened from the list of saved files
        QSignalSpy listed(again.get(), &LEDManager::savedFileGot);
        again->getSavedFile();
        QVERIFY(listed.last().value(0).toString().split("-K)H(V-").contains("work.prjg"));
        again->addScreen();
        again->openProjectFile("work");
        QCOMPARE(documents(*again), saved);
        again->removeSavedProjectFile("work.prjg");
        QVERIFY(!QFile::exists(KAVPaths::appFile("work.prjg")));
    }

    // Opening a name that has no file leaves the project and the selection alone.
    void aMissingProjectChangesNothing()
    {
        QSettings().setValue("isAgreeStateMent", 1);
        std::unique_ptr<LEDManager> m(make());
        m->addProgram();
        m->setShowProgramIndex(1);
        KAVProgram *program = m->currentProgram();
        QCOMPARE(program, m->currentScreen()->programs.at(1));
        KAVScreen *screen = m->currentScreen();
        QSignalSpy edition(m.get(), &LEDManager::mainViewEditionChanged);
        QSignalSpy programs(m.get(), &LEDManager::programIndexChanged);
        QVERIFY(!m->readProjectFile("no-such-project"));
        QCOMPARE(m->currentScreen(), screen);
        QCOMPARE(m->currentProgram(), program);
        QCOMPARE(m->programIndex(), 1);
        QCOMPARE(edition.count(), 0);
        QCOMPARE(programs.count(), 0);
        // The name stays the one whose content is shown.
        QCOMPARE(m->currentProjectName(), QString("default"));
    }

    // The font list follows the system-fonts flags read with a project.
    void openingAProjectAnnouncesTheFonts()
    {
        std::unique_ptr<LEDManager> m(make());
        for (KAVScreen *s : m->screenGroups().last()->screens)
            s->showSystemFonts = true;
        m->saveToFile("fonts");
        m->showSystemFonts(false);
        QVERIFY(m->fontList()->systemFontFamilies().isEmpty());
        QSignalSpy fonts(m.get(), &LEDManager::allFontsChanged);
        QVERIFY(m->readProjectFile("fonts"));
        QCOMPARE(fonts.count(), 1);
        QCOMPARE(m->fontList()->systemFontFamilies(), QFontDatabase().families());
    }

    // A project saved with one screen per group: the editor can still switch to the other
    // edition and colour class, and finds a program there to add areas to.
    void everySlotOfAReadProjectCanBeEdited()
    {
        std::unique_ptr<LEDManager> m(make());
        m->setMainViewEdition(2);
        const QJsonObject screen = m->writeScreenJson(m->currentScreen());
        QFile file(KAVPaths::appFile("one-screen.prjg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonArray{QJsonObject{{"screens", QJsonArray{screen}}}}).toJson());
        file.close();
        QVERIFY(m->readProjectFile("one-screen"));
        QCOMPARE(m->mainViewEdition(), 2);
        m->setMainViewEdition(1);
        QCOMPARE(m->mainViewEdition(), 1);
        QVERIFY(m->currentProgram());
        QVERIFY(m->currentRect());
        const int areas = m->rectCount();
        QVERIFY(m->addRect(0));
        QCOMPARE(m->rectCount(), areas + 1);
    }

    // The open popup's delete and the crop view's clean-up touch only their own files.
    void deletingStaysWithItsOwnFiles()
    {
        std::unique_ptr<LEDManager> m(make());
        const QString outside = QDir::cleanPath(KAVPaths::appFile("../outside.txt"));
        const QString imported = KAVPaths::appFile("Download/12345.png");
        for (const QString &path : {outside, imported}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        m->removeSavedProjectFile("../outside.txt");
        QVERIFY(QFile::exists(outside));

        QVERIFY(m->addRect(1)); // a picture area: its current item is a picture item
        QCOMPARE(m->currentInfo()->type(), 1);
        m->currentInfo()->setCaptureImagePath(imported);
        m->removeVideoTmpFile();
        QVERIFY(QFile::exists(imported));
        QFile::remove(outside);
    }

    // A reader of screen documents (read-back, the cloud) keeps its own flag for areas this
    // version lacks: it is raised by such a document, never cleared, and the project's own
    // report is not touched.
    void unknownAreasRaiseTheCallersFlag()
    {
        std::unique_ptr<LEDManager> m(make());
        QJsonObject plain = m->writeScreenJson(m->currentScreen());
        QJsonObject unknown = plain;
        QJsonObject s = unknown.value("Screen").toObject();
        QJsonArray programs = s.value("Program").toArray();
        QJsonObject p = programs.at(0).toObject();
        p.insert("Rect", QJsonArray{QJsonObject{{"para", QStringList{"12", "0,0,32,16", "0-0-0", "0-0-0", "0"}.join("-K)H(V-")}}});
        programs[0] = p;
        s.insert("Program", programs);
        unknown.insert("Screen", s);

        bool flag = false;
        std::unique_ptr<KAVScreen> a(m->readScreenJson(plain, &flag));
        QVERIFY(a && !flag);
        std::unique_ptr<KAVScreen> b(m->readScreenJson(unknown, &flag));
        QVERIFY(b && flag);
        QCOMPARE(b->programs.first()->firstRect()->type(), 0);
        std::unique_ptr<KAVScreen> c(m->readScreenJson(plain, &flag));
        QVERIFY(c && flag); // never cleared by the reader
        std::unique_ptr<KAVScreen> d(m->readScreenJson(unknown, nullptr));
        QVERIFY(d);

        // The project reader's report is its own.
        m->saveToFile("plain");
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        QVERIFY(m->readProjectFile("plain"));
        QVERIFY(result.isEmpty());
    }

    // A failed save names the file and gives the system's reason.
    void aFailedSaveIsReported()
    {
        QTranslator english;
        QVERIFY(english.load(KAVLanguages::translationFile(2)));
        QCoreApplication::installTranslator(&english);
        std::unique_ptr<LEDManager> m(make());
        QSignalSpy result(m.get(), &LEDManager::commandResult);
        QVERIFY(!m->writeProjectFile("/nonexistent-folder/x.prjg"));
        QCOMPARE(result.last().value(1).toString(),
                 QString("The project could not be saved as /nonexistent-folder/x.prjg: No such file or directory. "
                         "A file saved there before stays as it was."));
        QVERIFY(m->writeProjectFile("fine"));
        QCoreApplication::removeTranslator(&english);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
