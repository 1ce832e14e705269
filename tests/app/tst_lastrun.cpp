#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/KAVAutosave.h"
#include "app/KAVLanguages.h"
#include "app/KAVProjectStore.h"
#include "app/LEDManager.h"
#include "editors/KAVTableModel.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVRichTextBudget.h"
#include "support/ManagerFixture.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QString lastRun() { return KAVPaths::appFile("default.prjg"); }

// Every sheet item's packed table (field 6 of its text) in a project document becomes table.
QJsonValue withSheetTable(const QJsonValue &value, const QByteArray &table, int *replaced)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withSheetTable(v, table, replaced));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out = value.toObject();
        for (auto it = out.begin(); it != out.end(); ++it)
            it.value() = withSheetTable(it.value(), table, replaced);
        return out;
    }
    const QString separator = QStringLiteral("-K)H(V-");
    if (!value.isString() || !value.toString().contains(separator))
        return value;
    QStringList fields = value.toString().split(separator);
    for (QString &field : fields) {
        const QByteArray unpacked = qUncompress(QByteArray::fromBase64(field.toLatin1()));
        if (!unpacked.isEmpty() && QJsonDocument::fromJson(unpacked).object().contains("rowHeights")) {
            field = QString::fromLatin1(qCompress(table, 9).toBase64());
            ++*replaced;
        }
    }
    return fields.join(separator);
}

// The files set aside in the data folder.
QStringList setAside()
{
    return QDir(KAVPaths::applicationFolder()).entryList({"default.unreadable-*"}, QDir::System | QDir::Files);
}

// Files may not grow past limit bytes while it lives: writes fail as on a full disk.
class FullDisk
{
public:
    explicit FullDisk(qint64 limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        struct rlimit limited = m_saved;
        limited.rlim_cur = rlim_t(limit);
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
    }

private:
    struct rlimit m_saved;
    void (*m_previous)(int);
};

// A project text with its first screen, and the areas of that screen's first program,
// changed by edit.
QByteArray withFirstScreen(const QByteArray &text,
                           const std::function<void(QJsonObject &screen, QJsonArray &rects)> &edit)
{
    QJsonArray groups = QJsonDocument::fromJson(text).array();
    QJsonObject group = groups.at(0).toObject();
    QJsonArray screens = group.value("screens").toArray();
    QJsonObject screen = screens.at(0).toObject();
    QJsonObject s = screen.value("Screen").toObject();
    QJsonArray programs = s.value("Program").toArray();
    QJsonObject program = programs.at(0).toObject();
    QJsonArray rects = program.value("Rect").toArray();
    edit(screen, rects);
    program.insert("Rect", rects);
    programs.replace(0, program);
    s.insert("Program", programs);
    screen.insert("Screen", s);
    screens.replace(0, screen);
    group.insert("screens", screens);
    groups.replace(0, group);
    return QJsonDocument(groups).toJson();
}

// An area's text made an area of a version newer than this program reads.
QJsonObject ofANewerVersion(QJsonObject rect)
{
    QString para = rect.value("para").toString();
    para.replace(0, para.indexOf("-K)H(V-"), "99");
    rect.insert("para", para);
    return rect;
}

} // namespace

// The project of the last run: written shortly after changes, a damaged one set aside at
// the start and never written over, a project that cannot be opened leaving the current
// one alone, and an exit whose save fails asking before anything is lost.
class TestLastRun : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    QTranslator m_english;

    std::unique_ptr<LEDManager> make()
    {
        return std::make_unique<LEDManager>(qobject_cast<QApplication *>(qApp), &engine, 2);
    }
    // What the operator typed into the current caption.
    static void type(LEDManager &m, const QString &text)
    {
        m.setInfoContent(text);
        // the key's release, as the window hands it on
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&m, &release);
    }

private slots:
    // The messages are read as the operator reads them, with their placeholders filled.
    void initTestCase()
    {
        QVERIFY(m_english.load(KAVLanguages::translationFile(2)));
        QCoreApplication::installTranslator(&m_english);
    }

    void init()
    {
        QDir folder(KAVPaths::applicationFolder());
        for (const QString &f : folder.entryList(QDir::Files | QDir::System))
            folder.remove(f);
        QSettings().clear();
        QSettings().setValue("isAgreeStateMent", 1);
    }

    // --- when the saves come ------------------------------------------------------------

    // One check a quiet time after the last sign, at the latest a fixed time after the
    // first; a text the file already holds is not written again.
    void savesComeAfterTheLastChange()
    {
        QByteArray text = "one";
        QList<QByteArray> written;
        KAVAutosave save([&] { return text; },
                         [&](const QByteArray &t) { written << t; return true; }, 100, 400);
        save.noteSaved("one");
        save.noteChange();
        QTRY_VERIFY(!save.isPending());
        QCOMPARE(written.size(), 0); // nothing changed

        text = "two";
        QElapsedTimer clock;
        clock.start();
        save.noteChange();
        QTest::qWait(60);
        save.noteChange(); // the quiet time starts again
        QTRY_COMPARE(written.size(), 1);
        QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(written.last(), QByteArray("two"));

        // Changes that never stop are saved all the same.
        clock.restart();
        int round = 0;
        while (written.size() == 1 && clock.elapsed() < 3000) {
            text = "three " + QByteArray::number(++round);
            save.noteChange();
            QTest::qWait(20);
        }
        QCOMPARE(written.size(), 2);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    // A failed write is said once, tried again at the next sign, and said again only
    // after a write succeeded in between.
    void failuresAreSaidOnce()
    {
        bool disk = false;
        int writes = 0;
        QByteArray text = "a";
        KAVAutosave save([&] { return text; }, [&](const QByteArray &) { ++writes; return disk; }, 10, 50);
        QSignalSpy failed(&save, &KAVAutosave::failed);
        QVERIFY(!save.saveNow());
        text = "b";
        QVERIFY(!save.saveNow());
        QCOMPARE(writes, 2);
        QCOMPARE(failed.count(), 1);
        disk = true;
        QVERIFY(save.saveNow());
        QVERIFY(save.saveNow()); // unchanged: no write
        QCOMPARE(writes, 3);
        disk = false;
        text = "c";
        QVERIFY(!save.saveNow());
        QCOMPARE(failed.count(), 2);
    }

    // The operator's keys, clicks and wheel anywhere are signs of a change.
    void inputIsASignOfChange()
    {
        KAVAutosave save([] { return QByteArray(); }, [](const QByteArray &) { return true; }, 5000, 5000);
        qApp->installEventFilter(&save);
        QObject target;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &press);
        QVERIFY(!save.isPending());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &release);
        QVERIFY(save.isPending());
        qApp->removeEventFilter(&save);
    }

    // --- the program's roads ------------------------------------------------------------

    // An edit reaches the project of the last run within seconds, without the window ever
    // losing activation: a crash right after it loses nothing.
    void anEditIsSavedShortly()
    {
        std::unique_ptr<LEDManager> m = make();
        QVERIFY(!QFile::exists(lastRun())); // a new project is not written before a change
        type(*m, QStringLiteral("first words"));
        QTRY_VERIFY_WITH_TIMEOUT(readFile(lastRun()).contains("first words"), 10000);

        // An edit that draws nothing anew, only the operator's release tells of it.
        m->setInfoStop(37);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(m.get(), &release);
        QTRY_VERIFY_WITH_TIMEOUT(!m->autosave()->isPending(), 10000);
        m->setQuitAction([] {});
        // The file as the crash leaves it is what the next start reads.
        const QByteArray saved = readFile(lastRun());
        m.reset();
        writeFile(lastRun(), saved);
        std::unique_ptr<LEDManager> again = make();
        QCOMPARE(again->currentInfo()->content(), QStringLiteral("first words"));
        QCOMPARE(again->currentInfo()->stop(), 37);
    }

    // A project of the last run that cannot be read is set aside as it was, the operator
    // learns where, and the new project of the last run never takes its place unseen.
    void damagedLastRunIsSetAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cut to half its size") << "half";
        QTest::newRow("zero length") << "empty";
        QTest::newRow("a picture") << "picture";
        QTest::newRow("a pipe") << "fifo";
        QTest::newRow("a link to a device") << "device";
    }
    void damagedLastRunIsSetAside()
    {
        QFETCH(QString, kind);
        {
            std::unique_ptr<LEDManager> m = make();
            type(*m, QStringLiteral("worth rescuing"));
            QVERIFY(m->writeProjectFile("default"));
        }
        const QByteArray whole = readFile(lastRun());
        QByteArray damaged;
        if (kind == "half") {
            damaged = whole.left(whole.size() / 2);
        } else if (kind == "picture") {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(lastRun(), "PNG"));
            damaged = readFile(lastRun());
        }
        QFile::remove(lastRun());
        if (kind == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(lastRun()).constData(), 0600) == 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/null", lastRun()));
        else
            writeFile(lastRun(), damaged);

        std::unique_ptr<LEDManager> m = make();
        QVERIFY(m->currentScreen());
        const QStringList aside = setAside();
        QCOMPARE(aside.size(), 1);
        const QString asidePath = KAVPaths::appFile(aside.first());
        QVERIFY2(aside.first().startsWith("default.unreadable-") && aside.first().endsWith(".prjg"),
                 qPrintable(aside.first()));
        if (kind == "fifo")
            QVERIFY(QFileInfo(asidePath).exists() && !QFileInfo(asidePath).isFile());
        else if (kind == "device")
            QCOMPARE(QFileInfo(asidePath).symLinkTarget(), QString("/dev/null"));
        else
            QCOMPARE(readFile(asidePath), damaged);

        // Told once the window can show it, with the place.
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->showStartMessages();
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().at(1).toString(),
                 testsupport::managerText("lastRunSetAside").arg(QDir::toNativeSeparators(asidePath)));
        m->showStartMessages();
        QCOMPARE(results.count(), 1);

        // The next project of the last run is written beside it.
        type(*m, QStringLiteral("new work"));
        m->setQuitAction([] {});
        m->exitApplication();
        QVERIFY(readFile(lastRun()).contains("new work"));
        QCOMPARE(setAside(), aside);
        if (kind != "fifo" && kind != "device")
            QCOMPARE(readFile(asidePath), damaged);
    }

    // What reading the last run's project has to tell comes while there is no window yet:
    // it waits, and is told once the window can show it.
    void whatTheLastRunSaysWaitsForTheWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("an area of a newer version") << "newer" << testsupport::managerText("needLatestVersion");
        QTest::newRow("a failed check") << "check" << testsupport::managerText("ReadBackCheckFailed");
        // named by its project, program and area, whose place the test learns when it makes it
        QTest::newRow("a rich text it cannot draw") << "deep" << QString();
    }
    void whatTheLastRunSaysWaitsForTheWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        {
            std::unique_ptr<LEDManager> m = make();
            m->clearRect();
            QVERIFY(m->addRect(KAVInfo::RichText));
            if (kind == "deep") {
                const QString deep = QStringLiteral("<table><tr><td>").repeated(14) + QStringLiteral("x");
                m->setInfoContent(QString::fromLatin1(deep.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
                said = KAVRichTextBudget::message(KAVRichTextBudget::Verdict::TablesTooDeep, "default", 0,
                                                  m->currentRect()->geometry.topLeft());
            }
            QVERIFY(m->writeProjectFile("default"));
        }
        writeFile(lastRun(), withFirstScreen(readFile(lastRun()), [&kind](QJsonObject &screen, QJsonArray &rects) {
            if (kind == "check")
                screen.insert("Checksums", 1);
            if (kind == "newer")
                rects.replace(0, ofANewerVersion(rects.at(0).toObject()));
        }));

        std::unique_ptr<LEDManager> m = make();
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->showStartMessages();
        QStringList told;
        for (const QList<QVariant> &call : results)
            told << call.at(1).toString();
        // one message; a read that changed the project also says where the file as read is
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first() == said || told.first().startsWith(said + "\n\n"), qPrintable(told.first()));
    }

    // What this program writes it reads back unchanged: a project holding every kind of area,
    // border and background the editor makes, written, read at the next start and written
    // again, gives the same bytes; nothing is kept aside, nothing said, nothing rewritten.
    void whatThisProgramWritesReadsBackUnchanged()
    {
        {
            std::unique_ptr<LEDManager> m = make();
            m->setScreenWidth(1024);
            m->setScreenHeight(256);
            m->clearRect();
            // program 0: borders as the panel writes them, on and off, and the backgrounds
            for (int type : {0, 1, 2, 3, 4, 5, 6}) {
                QVERIFY2(m->addRect(type), qPrintable(QString::number(type)));
                if (type == 0)
                    m->setRectLacePara(QStringLiteral("lace-lace/02002001.bmp-3-5"));
                if (type == 1)
                    m->setRectLacePara(QStringLiteral("0-0-0")); // switched off in the panel
                if (type == 2)
                    m->setRectBKPara(QStringLiteral("bkclr-#00ff00"));
                if (type == 3)
                    m->setRectBKPara(QStringLiteral("gif-2-0"));
                if (type == 5)
                    m->setRectBKPara(QStringLiteral("color-3-1"));
                if (type == 6)
                    m->setInfoContent(QString::fromLatin1(QByteArray("<p><b>rich</b> text</p>").toBase64(
                        QByteArray::Base64UrlEncoding)));
            }
            m->setProgramLacePara(QStringLiteral("lace-lace/03003002.bmp-2-4"));
            m->setProgramBKPara(QStringLiteral("simple-2-lime,cyan-4-2"));
            // program 1, as a new program is: its border "0-0-0-0"
            m->addProgram();
            m->setShowProgramIndex(1);
            m->clearRect();
            QVERIFY(m->addRect(KAVInfo::Animation));
            QVERIFY(m->addRect(KAVInfo::Lunar));
            QVERIFY(m->addRect(KAVInfo::Sheet));
            QVERIFY(KAVTableModel::of(m->currentInfo()));
            KAVTableModel::of(m->currentInfo())->newSheet(3, 2);
            for (int kind = 0; kind < 6; ++kind) {
                if (kind == 4) { // a program holds 8 areas
                    m->addProgram();
                    m->setShowProgramIndex(2);
                }
                QVERIFY2(m->addRect(KAVInfo::Sensor, kind), qPrintable(QString::number(kind)));
            }
            // a second screen made single-colour: its borders become "0-0-0-0"
            m->addScreen();
            m->setRectLacePara(QStringLiteral("lace-lace/01001004.bmp-1-2"));
            m->setColorType(0);
            m->setQuitAction([] {});
            QVERIFY(m->writeProjectFile("default"));
            m->autosave()->stop();
        }
        const QByteArray written = readFile(lastRun());
        QVERIFY(written.contains("(V-0-0-0-0-K)")); // the border of a new program
        const QDateTime writtenAt = QFileInfo(lastRun()).lastModified();

        std::unique_ptr<LEDManager> m = make();
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->showStartMessages();
        QCOMPARE(results.count(), 0);
        QVERIFY(QDir(KAVPaths::applicationFolder()).entryList({"default.*-*"}, QDir::Files).isEmpty());
        // The autosave, asked at the next sign of a change, finds nothing to write.
        m->autosave()->noteChange();
        QTRY_VERIFY_WITH_TIMEOUT(!m->autosave()->isPending(), 10000);
        QCOMPARE(readFile(lastRun()), written);
        QCOMPARE(QFileInfo(lastRun()).lastModified(), writtenAt);
        // and what was read writes the same bytes
        QVERIFY(m->writeProjectFile("again"));
        QCOMPARE(readFile(KAVPaths::appFile("again.prjg")), written);
        m->setQuitAction([] {});
        m->autosave()->stop();
    }

    // A read that drops, cuts or converts anything keeps the file as it was read beside
    // it, byte for byte, before anything writes the project again, and says so once with
    // what changed; the project written afterwards reads back without a further copy.
    void aReadThatChangedTheProjectKeepsItAsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("lastRun");
        QTest::newRow("last run: an area of a newer version") << "newer" << true;
        QTest::newRow("last run: a failed check") << "check" << true;
        QTest::newRow("last run: a table past the sheet's height") << "table" << true;
        QTest::newRow("opened: nine areas in a program") << "areas" << false;
        QTest::newRow("opened: a table past the sheet's height") << "table" << false;
        QTest::newRow("last run: a program border the program does not have") << "border" << true;
        QTest::newRow("opened: an area background the catalogue lacks") << "background" << false;
    }
    void aReadThatChangedTheProjectKeepsItAsRead()
    {
        QFETCH(QString, kind);
        QFETCH(bool, lastRun);
        const QString name = lastRun ? QStringLiteral("default") : QStringLiteral("big");
        const QString path = KAVPaths::appFile(name + ".prjg");
        {
            std::unique_ptr<LEDManager> m = make();
            m->clearRect();
            QVERIFY(m->addRect(KAVInfo::Sheet));
            QVERIFY(KAVTableModel::of(m->currentInfo()));
            KAVTableModel::of(m->currentInfo())->newSheet(2, 2);
            m->setQuitAction([] {});
            QVERIFY(m->writeProjectFile(name));
            m->autosave()->stop();
        }
        QByteArray original = withFirstScreen(readFile(path), [&kind](QJsonObject &screen, QJsonArray &rects) {
            if (kind == "check")
                screen.insert("Checksums", 1);
            if (kind == "newer")
                rects.replace(0, ofANewerVersion(rects.at(0).toObject()));
            if (kind == "areas")
                while (rects.size() < 9)
                    rects.append(rects.at(0));
            if (kind == "background") {
                QJsonObject rect = rects.at(0).toObject();
                QStringList fields = rect.value("para").toString().split("-K)H(V-");
                fields[fields.size() - 2] = "gif-500-0";
                rect.insert("para", fields.join("-K)H(V-"));
                rects.replace(0, rect);
            }
        });
        if (kind == "border") {
            const QByteArray off = "(V-0-0-0-0-K)"; // the border of the new program
            QVERIFY(original.contains(off));
            original.replace(original.indexOf(off), off.size(), "(V-lace-hall_frame.png-1-2-K)");
        }
        if (kind == "table") {
            // 5 000 rows of 14 pixels: a sheet holds 4 368 of them
            QStringList heights;
            for (int r = 0; r < 5000; ++r)
                heights << "14";
            const QByteArray big = QJsonDocument(QJsonObject{{"colWidths", "40"}, {"rowHeights", heights.join(',')},
                                                             {"gridColor", "#ff0000"}, {"cells", QJsonArray()},
                                                             {"merges", QJsonArray()}})
                                       .toJson();
            int replaced = 0;
            original = QJsonDocument(withSheetTable(QJsonDocument::fromJson(original).array(), big, &replaced).toArray())
                           .toJson();
            QCOMPARE(replaced, 1);
        }
        writeFile(path, original);

        std::unique_ptr<LEDManager> m = make();
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        if (lastRun)
            m->showStartMessages();
        else
            m->openProjectFile(name);
        const QStringList kept = QDir(KAVPaths::applicationFolder()).entryList({name + ".before-*.prjg"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString keptPath = KAVPaths::appFile(kept.first());
        QVERIFY2(QRegularExpression("^" + name + "\\.before-\\d{8}-\\d{6}\\.prjg$").match(kept.first()).hasMatch(),
                 qPrintable(kept.first()));
        QCOMPARE(readFile(keptPath), original);
        QCOMPARE(results.count(), 1);
        const QString said = results.first().at(1).toString();
        QVERIFY2(said.endsWith(testsupport::managerText("projectKeptAsRead").arg(QDir::toNativeSeparators(keptPath))),
                 qPrintable(said));
        if (kind == "areas")
            QVERIFY2(said.startsWith(testsupport::managerText("areasLeftOut").arg(1)), qPrintable(said));
        if (kind == "table")
            QVERIFY2(said.contains("only its first 4368 rows"), qPrintable(said));
        if (kind == "border" || kind == "background")
            QVERIFY2(said.startsWith(testsupport::managerText("picturesLeftOut")
                                         .arg(kind == "border" ? "lace-hall_frame.png-1-2" : "gif-500-0")),
                     qPrintable(said));

        // The project is written again (the autosave, the exit): the copy stays as it was.
        m->setQuitAction([] {});
        if (lastRun)
            m->exitApplication();
        else
            m->saveToFile(name);
        QVERIFY(readFile(path) != original);
        QCOMPARE(readFile(keptPath), original);
        m.reset();
        // What was written reads back as it is: no second copy, nothing to say.
        std::unique_ptr<LEDManager> again = make();
        QSignalSpy quiet(again.get(), &LEDManager::commandResult);
        if (lastRun)
            again->showStartMessages();
        else
            again->openProjectFile(name);
        QCOMPARE(quiet.count(), 0);
        QCOMPARE(QDir(KAVPaths::applicationFolder()).entryList({name + ".before-*"}, QDir::Files), kept);
        again->setQuitAction([] {});
        again->autosave()->stop();
    }

    // Where the copy as read cannot be written (a full disk), the project of the last run
    // is not written over while that file is there: every save says why, in place of the
    // advice on disk space, and once the operator moves the file away the saves go through.
    void aCopyThatCannotBeWrittenKeepsTheFileInPlace()
    {
        {
            std::unique_ptr<LEDManager> m = make();
            QVERIFY(m->writeProjectFile("default"));
            m->setQuitAction([] {});
            m->autosave()->stop();
        }
        QByteArray original = readFile(lastRun());
        QJsonArray groups = QJsonDocument::fromJson(original).array();
        QJsonObject group = groups.at(0).toObject();
        QJsonArray screens = group.value("screens").toArray();
        QJsonObject screen = screens.at(0).toObject();
        screen.insert("Checksums", 1);
        screens.replace(0, screen);
        group.insert("screens", screens);
        groups.replace(0, group);
        original = QJsonDocument(groups).toJson();
        writeFile(lastRun(), original);

        std::unique_ptr<LEDManager> m;
        {
            FullDisk full(original.size() / 2);
            m = make();
        }
        m->setQuitAction([] {});
        const QString native = QDir::toNativeSeparators(lastRun());
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->showStartMessages();
        QCOMPARE(results.count(), 1);
        QVERIFY2(results.first().at(1).toString().endsWith(testsupport::managerText("projectNotKeptAsRead").arg(native)),
                 qPrintable(results.first().at(1).toString()));
        QVERIFY(QDir(KAVPaths::applicationFolder()).entryList({"default.before-*"}, QDir::Files).isEmpty());

        type(*m, QStringLiteral("new words"));
        m->autosave()->stop();
        results.clear();
        QVERIFY(!m->writeProjectFile("default"));
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().at(1).toString(), testsupport::managerText("lastRunNotWrittenOver").arg(native));
        QCOMPARE(readFile(lastRun()), original);
        int quits = 0;
        m->setQuitAction([&quits] { ++quits; });
        QSignalSpy asked(m.get(), &LEDManager::showMsgCalled);
        m->exitApplication();
        QCOMPARE(quits, 0);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), testsupport::managerText("exitLastRunNotWrittenOver").arg(native));
        QCOMPARE(readFile(lastRun()), original);

        // the operator moves it away: nothing is in the way any more
        QVERIFY(QFile::rename(lastRun(), KAVPaths::appFile("rescued.prjg")));
        m->exitApplication();
        QCOMPARE(quits, 1);
        QVERIFY(readFile(lastRun()).contains("new words"));
        QCOMPARE(readFile(KAVPaths::appFile("rescued.prjg")), original);
    }

    // Setting an unreadable project of the last run aside: moved, or found gone (another
    // program, or the operator, took it in between), which is said as it is.
    void settingAsideSaysWhatHappened()
    {
        const QString damaged = KAVPaths::appFile("default.prjg");
        writeFile(damaged, "not json");
        QString aside;
        QCOMPARE(KAVProjectStore::setAside(damaged, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), &aside),
                 KAVProjectStore::SetAside::Moved);
        QCOMPARE(aside, KAVPaths::appFile("default.unreadable-20260102-030405.prjg"));
        QCOMPARE(readFile(aside), QByteArray("not json"));
        QCOMPARE(KAVProjectStore::setAside(damaged, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), &aside),
                 KAVProjectStore::SetAside::Gone);
        QVERIFY(aside.isEmpty());
        QVERIFY(QFile::exists(KAVPaths::appFile("default.unreadable-20260102-030405.prjg")));
    }

    // Opening a project that cannot be read keeps the current project and selection and
    // says so, naming the file.
    void unreadableProjectIsNotOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("truncated") << "cut.prjg";
        QTest::newRow("flipped bytes") << "flipped.prjg";
        QTest::newRow("zero length") << "empty.prjg";
        QTest::newRow("a picture renamed") << "picture.prjg";
        QTest::newRow("a pipe") << "pipe.prjs";
        QTest::newRow("a link to /dev/zero") << "zero.prjg";
        QTest::newRow("larger than any project") << "giant.prjg";
        QTest::newRow("gone since it was listed") << "gone.prjg";
    }
    void unreadableProjectIsNotOpened()
    {
        QFETCH(QString, name);
        std::unique_ptr<LEDManager> m = make();
        type(*m, QStringLiteral("kept words"));
        m->saveToFile("whole");
        const QByteArray whole = readFile(KAVPaths::appFile("whole.prjg"));
        const QString path = KAVPaths::appFile(name);
        if (name == "cut.prjg") {
            writeFile(path, whole.left(whole.size() * 2 / 3));
        } else if (name == "flipped.prjg") {
            QByteArray flipped = whole;
            for (int i = flipped.size() / 3; i < flipped.size() / 3 + 8; ++i)
                flipped[i] = char(flipped.at(i) ^ 0xA5);
            writeFile(path, flipped);
        } else if (name == "empty.prjg") {
            writeFile(path, QByteArray());
        } else if (name == "picture.prjg") {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            QVERIFY(picture.save(path, "PNG"));
        } else if (name == "pipe.prjs") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (name == "zero.prjg") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (name == "giant.prjg") {
            QFile giant(path);
            QVERIFY(giant.open(QIODevice::WriteOnly));
            QVERIFY(giant.resize((qint64(128) << 20) + 1));
        }

        m->addProgram();
        m->setShowProgramIndex(1);
        KAVScreen *screen = m->currentScreen();
        KAVProgram *program = m->currentProgram();
        const QList<ScreenGroup *> groups = m->screenGroups();
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QSignalSpy programs(m.get(), &LEDManager::programIndexChanged);
        QElapsedTimer clock;
        clock.start();
        m->openProjectFile(name);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m->screenGroups(), groups);
        QCOMPARE(m->currentScreen(), screen);
        QCOMPARE(m->currentProgram(), program);
        QCOMPARE(m->programIndex(), 1);
        QCOMPARE(programs.count(), 0);
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().at(1).toString(), testsupport::managerText("projectUnreadable").arg(name));
        QCOMPARE(m->currentProjectName(), QString("default"));
        QFile::remove(path);
    }

    // A save that fails names the file and gives the system's reason: a project saved under
    // a name into a read-only folder or one that is not there, the project of the last run on
    // a full disk.
    void aFailedSaveNamesTheFileAndTheReason_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("saved as, into a read-only folder") << "read-only" << "shelf/show.prjg" << EROFS;
        QTest::newRow("saved as, into a folder that is not there") << "" << "gone/show.prjg" << ENOENT;
        QTest::newRow("the last run's project, on a full disk") << "full" << "default" << ENOSPC;
        QTest::newRow("the last run's project, its folder read-only") << "read-only data" << "default" << EROFS;
    }
    void aFailedSaveNamesTheFileAndTheReason()
    {
        QFETCH(QString, disk);
        QFETCH(QString, name);
        QFETCH(int, error);
        std::unique_ptr<LEDManager> m = make();
        m->setQuitAction([] {});
        m->autosave()->stop();
        const QString folder = KAVPaths::appFile("shelf");
        QVERIFY(QDir().mkpath(folder));
        struct Unmount
        {
            QString folder;
            ~Unmount() { testsupport::unmountSmallDisk(folder); }
        } unmount{disk == "full" || disk == "read-only data" ? KAVPaths::applicationFolder() : folder};
        if (disk == "read-only" && !testsupport::mountReadOnly(folder))
            QSKIP("no mount namespace of its own here");
        if (disk == "read-only data") {
            QVERIFY(m->writeProjectFile("default")); // there before, and kept
            if (!testsupport::mountReadOnly(KAVPaths::applicationFolder()))
                QSKIP("no mount namespace of its own here");
        }
        if (disk == "full") {
            if (!testsupport::mountSmallDisk(KAVPaths::applicationFolder(), 64))
                QSKIP("no mount namespace of its own here");
            QFile filler(KAVPaths::appFile("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const QString path = name.contains('.') ? KAVPaths::appFile(name) : KAVPaths::appFile(name + ".prjg");
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QVERIFY(!m->writeProjectFile(name.contains('.') ? path : name));
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().at(1).toString(),
                 testsupport::managerText("projectNotSaved").arg(QDir::toNativeSeparators(path), qt_error_string(error)));
        QCOMPARE(QFileInfo::exists(path), disk == "read-only data");
    }

    // Leaving on a full disk: nothing is released and the operator is asked; the old
    // file stays whole. Trying again once there is room leaves with the project saved;
    // leaving without saving leaves the old file as it was, the destructor included.
    void exitWhenTheSaveFails()
    {
        std::unique_ptr<LEDManager> m = make();
        type(*m, QStringLiteral("before"));
        QVERIFY(m->writeProjectFile("default"));
        const QByteArray old = readFile(lastRun());
        int quits = 0;
        m->setQuitAction([&quits] { ++quits; });
        for (int i = 0; i < 4; ++i)
            m->addProgram();
        type(*m, QStringLiteral("after"));
        m->autosave()->stop(); // only the exit writes here

        QSignalSpy asked(m.get(), &LEDManager::showMsgCalled);
        {
            FullDisk full(old.size() + 16);
            m->exitApplication();
        }
        QCOMPARE(quits, 0);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), testsupport::managerText("exitSaveFailed"));
        QCOMPARE(asked.first().at(1).toInt(), 41);
        QCOMPARE(readFile(lastRun()), old);
        QCOMPARE(QDir(KAVPaths::applicationFolder()).entryList({"default*"}, QDir::Files),
                 QStringList{"default.prjg"});

        // try again, with room
        m->exitApplication();
        QCOMPARE(quits, 1);
        QVERIFY(readFile(lastRun()).contains("after"));

        // leave without saving: the file stays as it was, through the destructor too
        const QByteArray kept = readFile(lastRun());
        type(*m, QStringLiteral("never saved"));
        m->autosave()->stop();
        {
            FullDisk full(kept.size() / 2);
            m->exitApplication();
            QCOMPARE(quits, 1);
            QCOMPARE(asked.count(), 2);
        }
        m->leaveWithoutSaving();
        QCOMPARE(quits, 2);
        m.reset();
        QCOMPARE(readFile(lastRun()), kept);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestLastRun)
#include "tst_lastrun.moc"
