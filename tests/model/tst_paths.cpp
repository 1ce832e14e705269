/*
 * Checks KAVPaths: how the application folder is resolved from an override and a default, where
 * that folder lands when the program runs without the override, and the conversion between local
 * paths and file URLs. The no-override case needs a fresh process.
 * withoutOverrideNotNextToTheProgram therefore starts this test binary again with a marker
 * variable set, running only childReportsFolder, and reads the folder the child prints.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "model/KAVPaths.h"
#include "support/TestSupport.h"

class TestPaths : public QObject
{
    Q_OBJECT
private slots:
    void resolveRule_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("expected");
        // An override is used as given, with one trailing slash added if it is missing. Without an
        // override, the default folder is used, also with a slash.
        QTest::newRow("override wins") << "/tmp/x" << "/tmp/x/";
        QTest::newRow("no override: the user's data folder") << "" << "/home/u/.local/share/morvel/Sorvane/";
        QTest::newRow("trailing slash kept once") << "/tmp/y/" << "/tmp/y/";
    }
    void resolveRule()
    {
        QFETCH(QString, override);
        QFETCH(QString, expected);
        QCOMPARE(KAVPaths::resolveApplicationFolder(override, "/home/u/.local/share/morvel/Sorvane"),
                 expected);
    }

    // The program started as a user starts it (no override) from a writable folder (this
    // test's own, in the build tree): what it writes goes to the user's data folder.
    void withoutOverrideNotNextToTheProgram()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The override variable is removed and XDG_DATA_HOME points at a temporary directory, so
        // the user's data folder lands under it.
        env.remove(QStringLiteral("SORVANE_DATA_DIR"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("SORVANE_PATHS_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Passing a test function's name as the argument makes QTest run only that function in the
        // child.
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("childReportsFolder") });
        // The child gets at most 30 seconds to start and print.
        QVERIFY(child.waitForFinished(30000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QRegularExpression line(QStringLiteral("FOLDER=(.*)\\n"));
        const auto m = line.match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        // The expected folder is the application's own subfolder of the temporary data home,
        // ending in a slash.
        QCOMPARE(m.captured(1), home.path() + "/morvel/Sorvane/");
        // The program's folder is writable and could have been used, yet the reported folder must
        // lie outside it.
        QVERIFY(QFileInfo(QCoreApplication::applicationDirPath()).isWritable());
        QVERIFY(!m.captured(1).startsWith(QCoreApplication::applicationDirPath()));
    }
    // The child's half of the test above.
    void childReportsFolder()
    {
        // Skipped in a normal run; only the child started above has the marker variable set.
        if (!qEnvironmentVariableIsSet("SORVANE_PATHS_CHILD"))
            QSKIP("run by withoutOverrideNotNextToTheProgram");
        printf("FOLDER=%s\n", qPrintable(KAVPaths::applicationFolder()));
        // Flushed at once, because stdout to a pipe is block-buffered.
        fflush(stdout);
    }

    void folderComesFromTheEnvironment()
    {
        const QString folder = KAVPaths::applicationFolder();
        // This test expects the override variable to be set, and the folder to be its absolute
        // path plus a slash; appFile joins a relative name onto that folder.
        QCOMPARE(folder, QDir(qEnvironmentVariable("SORVANE_DATA_DIR")).absolutePath() + "/");
        QVERIFY(QDir(folder).exists());
        QCOMPARE(KAVPaths::appFile("PwdHis/AllUsagePwd"), folder + "PwdHis/AllUsagePwd");
    }

    void fileUrls_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("absolute") << "/home/a/b c.png" << "file:///home/a/b c.png";
        QTest::newRow("unicode") << "/data/字体/x.ttf" << "file:///data/字体/x.ttf";
        // An empty path and an empty URL map to each other.
        QTest::newRow("empty") << "" << "";
    }
    void fileUrls()
    {
        QFETCH(QString, path);
        QFETCH(QString, url);
        // Both directions are checked on every row, so each pair converts to the other and back.
        QCOMPARE(KAVPaths::toFileUrl(path), url);
        QCOMPARE(KAVPaths::toLocalPath(url), path);
    }

    void otherFormsToLocalPath()
    {
        // A qrc URL becomes a resource path starting with a colon, a plain path passes through
        // unchanged, and percent escapes are decoded.
        QCOMPARE(KAVPaths::toLocalPath("qrc:/background/simple/1.png"), QString(":/background/simple/1.png"));
        QCOMPARE(KAVPaths::toLocalPath("/plain/path.png"), QString("/plain/path.png"));
        QCOMPARE(KAVPaths::toLocalPath("file:///home/a/x%20y.png"), QString("/home/a/x y.png"));
        // A hand-made "file:///" + absolute path must not leave a double slash behind.
        QCOMPARE(KAVPaths::toLocalPath(KAVPaths::toFileUrl("/abs/p.png")), QString("/abs/p.png"));
    }

    void resourcesAreCompiledIn()
    {
        // The icon must be reachable through the resource system from within the test binary.
        QVERIFY(QFile::exists(":/icons/sorvane.svg"));
    }
};

SORVANE_TEST_MAIN(TestPaths)
#include "tst_paths.moc"
