#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/KAVInstanceLock.h"
#include "app/KAVLanguages.h"
#include "model/KAVPaths.h"
#include "support/TestSupport.h"

namespace {

// Every file under the folders, with its size and time: what a start may not change.
QStringList snapshot(const QStringList &folders)
{
    QStringList out;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            out << f.absoluteFilePath() + QLatin1Char(' ') + QString::number(f.size()) + QLatin1Char(' ')
                       + QString::number(f.lastModified().toMSecsSinceEpoch());
        }
    }
    out.sort();
    return out;
}

} // namespace

// One program per data folder: the folder's lock is held while a program runs, refused to a
// second one, and taken over from a program that died.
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
        QVERIFY(first.tryLock());
        QVERIFY(QFileInfo(first.path()).isFile());
        KAVInstanceLock second(dir.path());
        QVERIFY(!second.tryLock());
        QVERIFY(first.tryLock()); // still its own
    }

    // The lock of a program that is gone (killed, crashed) does not keep the folder.
    void aDeadProgramsLockIsTakenOver()
    {
        QTemporaryDir dir;
        QProcess gone;
        gone.start(QStringLiteral("true"), QStringList());
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QFile lock(QDir(dir.path()).filePath(KAVInstanceLock::fileName()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\nsorvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        KAVInstanceLock taker(dir.path());
        QVERIFY(taker.tryLock());
    }

    // The real program started on a folder another program holds: it says so, and leaves
    // the data folder and the settings as they were.
    void aSecondStartWritesNothing()
    {
        QSettings(QStringLiteral("morvel"), QStringLiteral("Sorvane")).setValue(QStringLiteral("SelectedLan"), 2);
        QSettings(QStringLiteral("morvel"), QStringLiteral("Sorvane")).setValue(QStringLiteral("isAgreeStateMent"), 1);
        KAVInstanceLock running(KAVPaths::applicationFolder());
        QVERIFY(running.tryLock());
        const QStringList folders{KAVPaths::applicationFolder(), qEnvironmentVariable("XDG_CONFIG_HOME")};
        const QStringList before = snapshot(folders);
        QTest::qWait(20); // a file written now would carry a later time

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(SORVANE_EXECUTABLE), QStringList());
        QVERIFY(second.waitForStarted());
        const QString said = testsupport::managerText("alreadyRunning")
                                 .arg(QDir::toNativeSeparators(KAVPaths::applicationFolder()));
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
