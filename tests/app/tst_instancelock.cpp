#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTextLayout>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>

#include "app/KAVInstanceLock.h"
#include "app/KAVLanguages.h"
#include "model/KAVPaths.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace {

using Result = KAVInstanceLock::Result;

// Every file and folder under the folders, with each file's size and time: what a start may
// not change. (A folder's own time moves when an attempt made a file there and took it back.)
QStringList snapshot(const QStringList &folders)
{
    QStringList out;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.isDir())
                out << f.absoluteFilePath() + QLatin1Char('/');
            else
                out << f.absoluteFilePath() + QLatin1Char(' ') + QString::number(f.size()) + QLatin1Char(' ')
                           + QString::number(f.lastModified().toMSecsSinceEpoch());
        }
    }
    out.sort();
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A process id that no process has (one that ran and ended).
qint64 goneProcess()
{
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    gone.waitForStarted();
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return pid;
}

QString reasonOf(int error) { return qt_error_string(error); }

// How many of the processes pids wait for a lock on the file open at fd, as /proc/locks lists
// them (the table is the whole system's: other programs' waiters on a file of the same inode
// number on another device are not counted).
int waitersAt(int fd, const QList<qint64> &pids)
{
    struct stat file;
    if (::fstat(fd, &file) != 0)
        return -1;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(file.st_ino));
    int waiting = 0;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        waiting += fields.size() > 6 && fields.at(1) == "->" && fields.at(6).endsWith(inode)
                   && pids.contains(fields.at(5).toLongLong());
    }
    return waiting;
}

} // namespace

// One program per data folder: the lock is asked, never guessed from its text. A lock no
// program holds is taken over whatever it says; one a program holds ends the start; a folder
// that cannot be written is said as such, and the start leaves the disk as it found it.
class TestInstanceLock : public QObject
{
    Q_OBJECT
    QTranslator m_english;

private slots:
    void initTestCase()
    {
        QVERIFY(m_english.load(KAVLanguages::translationFile(2)));
        QCoreApplication::installTranslator(&m_english);
    }

    void oneHolderAtATime()
    {
        QTemporaryDir dir;
        KAVInstanceLock first(dir.path());
        QCOMPARE(first.tryLock(), Result::Locked);
        QVERIFY(QFileInfo(first.path()).isFile());
        KAVInstanceLock second(dir.path());
        QCOMPARE(second.tryLock(), Result::Running);
        QCOMPARE(second.message(Result::Running),
                 testsupport::managerText("alreadyRunning").arg(QDir::toNativeSeparators(dir.path())));
        QCOMPARE(first.tryLock(), Result::Locked); // still its own
        // what it says is what QLockFile writes and reads
        QLockFile reader(first.path());
        qint64 pid = 0;
        QString host, application;
        QVERIFY(reader.getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QCOMPARE(host, QSysInfo::machineHostName());
        first.unlock();
        QVERIFY(!QFileInfo::exists(first.path()));
        QCOMPARE(second.tryLock(), Result::Locked);
    }

    // A lock file that no program holds is taken over, whatever it holds.
    void anUnheldLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty (a power cut after its creation)") << QByteArray();
        QTest::newRow("unreadable") << QByteArray("\x89\xff\x00garbage\n\n", 12);
        QTest::newRow("a process that is gone")
            << QByteArray::number(goneProcess()) + "\nsorvane\n" + QSysInfo::machineHostName().toUtf8() + "\n";
        QTest::newRow("a running process of this computer that holds nothing")
            << QByteArray::number(QCoreApplication::applicationPid()) + "\n" + "tst_app_instancelock\n"
                   + QSysInfo::machineHostName().toUtf8() + "\n";
        QTest::newRow("another computer's program") << QByteArray("4242\nsorvane\nfar-away-host\n");
    }
    void anUnheldLockIsTakenOver()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(KAVInstanceLock::fileName());
        writeFile(path, text);
        KAVInstanceLock lock(dir.path());
        QCOMPARE(lock.tryLock(), Result::Locked);
        QVERIFY(readFile(path).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"));
        // nothing else is left in the folder
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{KAVInstanceLock::fileName()});
        KAVInstanceLock second(dir.path());
        QCOMPARE(second.tryLock(), Result::Running);
    }

    // A lock held by another process is held, whatever its text says (here: nothing at all):
    // the start names the process that holds it and its program, and says no more than that.
    // A QLockFile's lock is asked the same way.
    void aHeldLockIsHeldWhateverItSays()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(KAVInstanceLock::fileName());
        writeFile(path, QByteArray());
        QProcess holder;
        holder.setProcessChannelMode(QProcess::MergedChannels);
        // flock(1) takes the file's native lock and runs its command in its own place, which
        // holds it until it ends
        holder.start(QStringLiteral("flock"), {QStringLiteral("--nonblock"), QStringLiteral("--no-fork"), path,
                                               QStringLiteral("sh"), QStringLiteral("-c"),
                                               QStringLiteral("echo held; exec sleep 60")});
        QVERIFY(holder.waitForStarted());
        QByteArray heard;
        QTRY_VERIFY2((heard += holder.readAll()).contains("held"), heard.constData());
        // the holder runs sleep once its shell has made way for it
        const QString holderExe = QStringLiteral("/proc/%1/exe").arg(holder.processId());
        QTRY_COMPARE(QFileInfo(QFileInfo(holderExe).symLinkTarget()).fileName(), QStringLiteral("sleep"));
        KAVInstanceLock lock(dir.path());
        QCOMPARE(lock.tryLock(), Result::Held);
        QCOMPARE(lock.holderPid(), QString::number(holder.processId()));
        QCOMPARE(lock.holderName(), QStringLiteral("sleep"));
        QCOMPARE(lock.message(Result::Held),
                 testsupport::managerText("lockHeldBy")
                     .arg(QDir::toNativeSeparators(path), QString::number(holder.processId()), "sleep"));
        QVERIFY(!lock.message(Result::Held).contains(QStringLiteral("window")));
        QCOMPARE(readFile(path), QByteArray()); // untouched
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(lock.tryLock(), Result::Locked);
        lock.unlock();

        // held by this very program
        QLockFile older(path);
        QVERIFY(older.tryLock(0));
        writeFile(path, QByteArray()); // its text gone: still held
        KAVInstanceLock beside(dir.path());
        QCOMPARE(beside.tryLock(), Result::Running);
        QCOMPARE(beside.holderPid(), QString::number(QCoreApplication::applicationPid()));
        older.unlock();
        QCOMPARE(beside.tryLock(), Result::Locked);
    }

    // Where the lock cannot be asked, the operator learns which file it is and what it says.
    void aLockThatCannotBeAskedIsNamed()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(KAVInstanceLock::fileName());
        writeFile(path, "4242\nsorvane\nfar-away-host\n");
        KAVInstanceLock lock(dir.path());
        lock.setAsk([](int, int) {
            errno = ENOLCK;
            return -1;
        });
        QCOMPARE(lock.tryLock(), Result::NotAsked);
        QCOMPARE(lock.message(Result::NotAsked),
                 testsupport::managerText("lockNotAsked")
                     .arg(QDir::toNativeSeparators(path), "4242", "far-away-host", reasonOf(ENOLCK)));
        QCOMPARE(readFile(path), QByteArray("4242\nsorvane\nfar-away-host\n"));
        QVERIFY(!lock.isLocked());
    }

    // A folder that cannot be written is said as such, with the system's reason, and the
    // start writes nothing: not the lock, not a missing data folder or its parents.
    void aFolderThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<int>("error");
        QTest::newRow("read-only") << "read-only" << "" << EROFS;
        QTest::newRow("read-only, with a lock left by a power cut") << "read-only" << "empty lock" << EROFS;
        QTest::newRow("read-only, the data folder missing") << "read-only" << "missing folder" << EROFS;
        QTest::newRow("full") << "full" << "" << ENOSPC;
        QTest::newRow("full, with a lock left by a power cut") << "full" << "empty lock" << ENOSPC;
    }
    void aFolderThatCannotBeWritten()
    {
        QFETCH(QString, disk);
        QFETCH(QString, inside);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString mounted = QDir(dir.path()).filePath("disk");
        QVERIFY(QDir().mkpath(mounted));
        struct Unmount
        {
            QString folder;
            ~Unmount() { testsupport::unmountSmallDisk(folder); }
        } unmount{mounted};
        if (disk == "full") {
            if (!testsupport::mountSmallDisk(mounted, 64))
                QSKIP("no mount namespace of its own here");
        }
        const QString folder = inside == "missing folder" ? QDir(mounted).filePath("Sorvane/data") : mounted;
        if (inside == "empty lock")
            writeFile(QDir(folder).filePath(KAVInstanceLock::fileName()), QByteArray());
        if (disk == "full") {
            QFile filler(QDir(mounted).filePath("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        } else if (!testsupport::mountReadOnly(mounted)) {
            QSKIP("no mount namespace of its own here");
        }
        const QStringList before = snapshot({dir.path()});
        {
            KAVInstanceLock lock(folder);
            QCOMPARE(lock.tryLock(), Result::NotWritable);
            QCOMPARE(lock.reason(), reasonOf(error));
            QCOMPARE(lock.message(Result::NotWritable),
                     testsupport::managerText("dataFolderNotWritable")
                         .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), reasonOf(error)));
        }
        QCOMPARE(snapshot({dir.path()}), before);
    }

    // A path in a message that reads right to left is one left-to-right run: its leading "/"
    // stays before its first folder. A message that reads left to right holds the path as is.
    void aPathInAMessageReadsAsAPath_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("isolated");
        QTest::newRow("Arabic") << 0 << true;
        QTest::newRow("Uyghur") << 10 << true;
        QTest::newRow("English") << 2 << false;
        QTest::newRow("German") << 1 << false;
    }
    void aPathInAMessageReadsAsAPath()
    {
        QFETCH(int, language);
        QFETCH(bool, isolated);
        QTranslator translator;
        QVERIFY(translator.load(KAVLanguages::translationFile(language)));
        QCoreApplication::installTranslator(&translator);
        QTemporaryDir dir;
        KAVInstanceLock first(dir.path());
        QCOMPARE(first.tryLock(), Result::Locked);
        KAVInstanceLock second(dir.path());
        QCOMPARE(second.tryLock(), Result::Running);
        const QString said = second.message(Result::Running);
        QCoreApplication::removeTranslator(&translator);
        const QString folder = QDir::toNativeSeparators(dir.path());
        QCOMPARE(said.isRightToLeft(), isolated);
        if (isolated)
            QVERIFY2(said.contains(QChar(0x2066) + folder + QChar(0x2069)), qPrintable(said));
        else
            QVERIFY2(said.contains(folder) && !said.contains(QChar(0x2066)), qPrintable(said));
    }

    // In the window that says so, the path stays whole on one line at every width that holds
    // it (a line could otherwise break after any "/" of it), and the text is otherwise the
    // message as it is.
    void aPathStaysOnOneLine_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Arabic") << 0;
        QTest::newRow("English") << 2;
    }
    void aPathStaysOnOneLine()
    {
        QFETCH(int, language);
        QTranslator translator;
        QVERIFY(translator.load(KAVLanguages::translationFile(language)));
        QCoreApplication::installTranslator(&translator);
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("home/operator/.local/share/morvel/Sorvane"));
        KAVInstanceLock first(folder);
        QCOMPARE(first.tryLock(), Result::Locked);
        KAVInstanceLock second(folder);
        QCOMPARE(second.tryLock(), Result::Running);
        const QString said = second.message(Result::Running);
        QCoreApplication::removeTranslator(&translator);

        const QString shown = KAVLanguages::unbrokenPaths(said, {second.path(), second.folder()});
        QString plain = shown;
        plain.remove(QChar(0x2060));
        QCOMPARE(plain, said);
        const QString path = QDir::toNativeSeparators(second.folder());
        const QString shownPath = KAVLanguages::unbrokenPaths(path, {path});
        const int from = shown.indexOf(shownPath);
        QVERIFY(from >= 0);
        const int to = from + shownPath.size() - 1;

        QFont font = QApplication::font();
        font.setPixelSize(16); // as the program sets it
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(said.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        const int pathWidth = QFontMetrics(font).horizontalAdvance(path) + 4;
        for (int width = pathWidth; width < 3 * pathWidth; width += 5) {
            QTextLayout layout(shown, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(width);
            layout.endLayout();
            QVERIFY2(layout.lineForTextPosition(from).lineNumber() == layout.lineForTextPosition(to).lineNumber(),
                     qPrintable(QStringLiteral("at %1 px the path is cut: %2")
                                    .arg(width)
                                    .arg(layout.lineForTextPosition(from).textLength())));
        }
    }

    // The folders made for the lock go again when the run leaves them empty; a folder that
    // holds something stays.
    void foldersMadeForTheLockGoWhenLeftEmpty()
    {
        QTemporaryDir dir;
        const QString deep = QDir(dir.path()).filePath("a/b/c");
        {
            KAVInstanceLock lock(deep);
            QCOMPARE(lock.tryLock(), Result::Locked);
            QVERIFY(QFileInfo(deep).isDir());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        {
            KAVInstanceLock lock(deep);
            QCOMPARE(lock.tryLock(), Result::Locked);
            writeFile(QDir(deep).filePath("default.prjg"), "[]");
        }
        QVERIFY(QFileInfo::exists(QDir(deep).filePath("default.prjg")));
        QVERIFY(!QFileInfo::exists(QDir(deep).filePath(KAVInstanceLock::fileName())));
    }

    // Two starts on one folder let go to ask at once, round after round, each held up at
    // random between its steps: one holds the folder every time, and the other finds this
    // program running; a hundred of the rounds at least asked within a millisecond of each
    // other.
    void twoStartsAtOnce()
    {
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("data"));
        const QString path = QDir(folder).filePath(KAVInstanceLock::fileName());
        // the gate both starts wait at, let go at once
        QFile gate(QDir(dir.path()).filePath(QStringLiteral("gate")));
        QVERIFY(gate.open(QIODevice::WriteOnly));
        QCOMPARE(::flock(gate.handle(), LOCK_EX), 0);
        QProcess starts[2];
        for (QProcess &start : starts) {
            start.start(QStringLiteral(SORVANE_LOCK_CONTENDER), {folder, gate.fileName()});
            QVERIFY(start.waitForStarted());
        }
        const auto readLine = [](QProcess &start) {
            while (!start.canReadLine()) {
                if (!start.waitForReadyRead(20000))
                    return QByteArray("(no answer) ") + start.readAllStandardError();
            }
            return start.readLine().trimmed();
        };
        QList<qint64> gaps;
        int close = 0;
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; close < 100 && round < 20000 && clock.elapsed() < 25000; ++round) {
            if (round > 0) {
                QCOMPARE(::flock(gate.handle(), LOCK_EX), 0); // both have asked and let it go
                for (QProcess &start : starts)
                    start.write("next\n"); // each lets go of what it got
            }
            for (QProcess &start : starts)
                QCOMPARE(readLine(start), QByteArray("ready"));
            QVERIFY(!QFileInfo::exists(path));
            // both wait at the gate (the system's table of locks lists them), then go; the table
            // is read anew at each look and can miss a waiter for a moment, so once both were
            // seen waiting that stands
            bool bothWait = false;
            QTRY_VERIFY2_WITH_TIMEOUT(
                bothWait = bothWait || waitersAt(gate.handle(), {starts[0].processId(), starts[1].processId()}) == 2,
                "both starts wait at the gate", 20000);
            QCOMPARE(::flock(gate.handle(), LOCK_UN), 0);
            QList<int> results;
            QList<qint64> asked;
            for (QProcess &start : starts) {
                const QList<QByteArray> said = readLine(start).split(' ');
                QCOMPARE(said.size(), 2);
                asked << said.at(0).toLongLong();
                results << said.at(1).toInt();
            }
            const qint64 gap = qAbs(asked.at(0) - asked.at(1));
            gaps << gap;
            close += gap < 1000000;
            std::sort(results.begin(), results.end());
            QVERIFY2(results == (QList<int>{int(Result::Locked), int(Result::Running)}),
                     qPrintable(QStringLiteral("round %1: results %2 and %3 (%4 us apart)")
                                    .arg(round)
                                    .arg(results.at(0))
                                    .arg(results.at(1))
                                    .arg(gap / 1000)));
        }
        for (QProcess &start : starts) {
            start.closeWriteChannel();
            QVERIFY(start.waitForFinished(20000));
            QCOMPARE(start.exitCode(), 0);
        }
        std::sort(gaps.begin(), gaps.end());
        qInfo("%d rounds, %d of them asked within a millisecond; %lld us apart at the median",
              int(gaps.size()), close, gaps.at(gaps.size() / 2) / 1000);
        QVERIFY2(close >= 100, "the starts seldom asked at once: the machine is too busy to show it");
    }

    // The real program started on a folder another program holds: it names the process that
    // holds it, and leaves the data folder and the settings as they were.
    void aSecondStartWritesNothing()
    {
        QSettings(QStringLiteral("morvel"), QStringLiteral("Sorvane")).setValue(QStringLiteral("SelectedLan"), 2);
        QSettings(QStringLiteral("morvel"), QStringLiteral("Sorvane")).setValue(QStringLiteral("isAgreeStateMent"), 1);
        KAVInstanceLock running(KAVPaths::applicationFolder());
        QCOMPARE(running.tryLock(), Result::Locked);
        // the text says nothing: only the native lock tells that a program holds it
        writeFile(running.path(), QByteArray());
        const QStringList folders{KAVPaths::applicationFolder(), qEnvironmentVariable("XDG_CONFIG_HOME")};
        const QStringList before = snapshot(folders);
        QTest::qWait(20); // a file written now would carry a later time

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(SORVANE_EXECUTABLE), QStringList());
        QVERIFY(second.waitForStarted());
        const QString said = testsupport::managerText("lockHeldBy")
                                 .arg(QDir::toNativeSeparators(running.path()),
                                      QString::number(QCoreApplication::applicationPid()),
                                      QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QString err;
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(second.readAllStandardError())).contains(said)
                                     || second.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(err.contains(said), qPrintable(err));
        // its message box waits for the operator; the answer changes nothing either
        QTest::qWait(500);
        second.kill();
        second.waitForFinished();
        QCOMPARE(snapshot(folders), before);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
