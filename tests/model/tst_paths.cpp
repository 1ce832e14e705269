#include <QDir>

#include "model/KAVPaths.h"
#include "support/TestSupport.h"

class TestPaths : public QObject
{
    Q_OBJECT
private slots:
    void resolveRule_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("exeDir");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("override wins") << "/tmp/x" << "/opt/s" << true << "/tmp/x/";
        QTest::newRow("writable build tree") << "" << "/home/u/build" << true << "/home/u/build/";
        QTest::newRow("installed") << "" << "/usr/bin" << false << "/home/u/.local/share/morvel/Sorvane/";
        QTest::newRow("trailing slash kept once") << "/tmp/y/" << "" << false << "/tmp/y/";
    }
    void resolveRule()
    {
        QFETCH(QString, override);
        QFETCH(QString, exeDir);
        QFETCH(bool, writable);
        QFETCH(QString, expected);
        QCOMPARE(KAVPaths::resolveApplicationFolder(override, exeDir, writable,
                                                    "/home/u/.local/share/morvel/Sorvane"),
                 expected);
    }

    void folderComesFromTheEnvironment()
    {
        const QString folder = KAVPaths::applicationFolder();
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
        QTest::newRow("empty") << "" << "";
    }
    void fileUrls()
    {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QCOMPARE(KAVPaths::toFileUrl(path), url);
        QCOMPARE(KAVPaths::toLocalPath(url), path);
    }

    void otherFormsToLocalPath()
    {
        QCOMPARE(KAVPaths::toLocalPath("qrc:/background/simple/1.png"), QString(":/background/simple/1.png"));
        QCOMPARE(KAVPaths::toLocalPath("/plain/path.png"), QString("/plain/path.png"));
        QCOMPARE(KAVPaths::toLocalPath("file:///home/a/x%20y.png"), QString("/home/a/x y.png"));
        // A hand-made "file:///" + absolute path must not leave a double slash behind.
        QCOMPARE(KAVPaths::toLocalPath(KAVPaths::toFileUrl("/abs/p.png")), QString("/abs/p.png"));
    }

    void resourcesAreCompiledIn()
    {
        QVERIFY(QFile::exists(":/icons/sorvane.svg"));
    }
};

SORVANE_TEST_MAIN(TestPaths)
#include "tst_paths.moc"
