#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "model/KAVLace.h"
#include "model/KAVParaTransform.h"
#include "model/KAVResource.h"
#include "support/TestSupport.h"

namespace {

bool writeImage(const QString &path, int height)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(4, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image.save(path, "BMP");
}

} // namespace

class TestLace : public QObject
{
    Q_OBJECT

    // Paths split at "-" in a border text: no "-" in the folder names.
    QTemporaryDir m_work{QDir::tempPath() + QStringLiteral("/laceworkXXXXXX")};
    QTemporaryDir m_download{QDir::tempPath() + QStringLiteral("/lacedlXXXXXX")};
    QString m_previousDir;
    KAVResource *m_resource = nullptr;

private slots:
    // A download folder with a downloaded border (3 px, position 0), a pipe posing as one
    // (position 1) and an imported border (6 px, position 2); a working folder full of
    // pictures that border texts might name by path (5 px each).
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_download.isValid());
        const QString dl = m_download.path() + QLatin1Char('/');
        QVERIFY(writeImage(dl + "lace-frame.bmp", 3));
        QCOMPARE(::mkfifo(QFile::encodeName(dl + "lace-pipe.bmp").constData(), 0600), 0);
        QVERIFY(writeImage(dl + "mine.bmp", 6));
        QFile index(dl + "index.json");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(R"([{"type": "lace", "displayName": "lace",
                        "fileName": "frame.bmp,1|pipe.bmp,1|mine.bmp,2"}])");
        index.close();
        m_resource = new KAVResource(dl, this);
        QCOMPARE(m_resource->categories().at(4).items.size(), 3);

        const QString w = m_work.path() + QLatin1Char('/');
        for (const QString &name : {"x.bmp", "a/b.bmp", "a\\b.bmp", "c:x.bmp", "x\t.bmp",
                                    "lace/x.bmp", "01001004.bmp", "#ff0000"})
            QVERIFY(writeImage(w + name, 5));
        QVERIFY(writeImage(w + "abs.bmp", 5));
        m_previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_work.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_previousDir); }

    void heights_data()
    {
        QTest::addColumn<QString>("lace");
        QTest::addColumn<int>("height");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("switched off") << "0-01001004.bmp-1-2" << 0;
        QTest::newRow("none") << "0-0-0-0" << 0;
        QTest::newRow("built-in 1 px") << "lace-lace/01001004.bmp-1-2" << 1;
        QTest::newRow("built-in 2 px") << "lace-lace/02002001.bmp-0-0" << 2;
        QTest::newRow("built-in 4 px") << "lace-lace/04004008.bmp-0-0" << 4;
        QTest::newRow("missing built-in picture") << "lace-lace/99999999.bmp-0-0" << 0;
        QTest::newRow("downloaded") << "lace-0-1-2" << 3;
        QTest::newRow("imported") << "lace-2-1-2" << 6;
        QTest::newRow("downloaded, first of a list") << "lace-2,0-1-2" << 6;
        QTest::newRow("a pipe in the download folder") << "lace-1-1-2" << 0;
        QTest::newRow("catalogue position past the end") << "lace-7-0-0" << 0;
        QTest::newRow("only the tag") << "lace" << 0;
    }
    void heights()
    {
        QFETCH(QString, lace);
        QFETCH(int, height);
        QCOMPARE(KAVLace::height(lace, m_resource), height);
    }

    // Names a document may put in a border text that are not a built-in picture or a
    // downloaded position: no border, no path, and no file is opened (each names a
    // picture that exists relative to the working folder, or a device).
    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        // The older form of a plain name names a built-in picture of this height; 0 (a plain
        // name the program has no picture of) and -1: none.
        QTest::addColumn<int>("olderHeight");
        QTest::newRow("parent") << "../x.bmp" << -1;
        QTest::newRow("device") << "/dev/stdin" << -1;
        QTest::newRow("device, dotted") << "/dev/./stdin" << -1;
        QTest::newRow("absolute picture") << m_work.path() + "/abs.bmp" << -1;
        QTest::newRow("relative picture") << "x.bmp" << 0;
        QTest::newRow("bare built-in name") << "01001004.bmp" << 1;
        QTest::newRow("subfolder") << "a/b.bmp" << -1;
        QTest::newRow("dot") << "." << -1;
        QTest::newRow("dot dot") << ".." << -1;
        QTest::newRow("backslash") << "a\\b.bmp" << -1;
        QTest::newRow("drive") << "c:x.bmp" << -1;
        QTest::newRow("control character") << "x\t.bmp" << -1;
        QTest::newRow("colour") << "#ff0000" << 0;
        QTest::newRow("built-in folder, parent") << "lace/../x.bmp" << -1;
        QTest::newRow("built-in folder, deeper") << "lace/a/b.bmp" << -1;
        QTest::newRow("built-in folder, dot dot") << "lace/.." << -1;
        QTest::newRow("built-in folder, nothing") << "lace/" << -1;
        QTest::newRow("built-in folder, backslash") << "lace/a\\b.bmp" << -1;
        QTest::newRow("built-in folder, drive") << "lace/c:x.bmp" << -1;
        QTest::newRow("built-in folder, newline") << "lace/x\n.bmp" << -1;
        QTest::newRow("resource scheme") << "qrc:/lace/01001004.bmp" << -1;
        QTest::newRow("file address") << "file:x.bmp" << -1;
    }
    void hostileNames()
    {
        QFETCH(QString, name);
        QFETCH(int, olderHeight);
        const QString lace = "lace-" + name + "-1-2";
        QCOMPARE(KAVLace::height(lace, m_resource), 0);
        QCOMPARE(m_resource->resourcePaths("lace", KAVResource::FilePath, name), QString());
        QCOMPARE(m_resource->resourcePaths("lace", KAVResource::QmlAddress, name), QString());
        QCOMPARE(KAVParaTransform::transformLacePara(*m_resource, lace), QString("0-0-0"));
        const QString older = KAVParaTransform::transformLacePara(*m_resource, "1-" + name + "-1-2");
        if (olderHeight > 0) {
            // Looked for among the program's own pictures only, never in the working folder.
            QCOMPARE(older, "lace-lace/" + name + "-1-2");
            QCOMPARE(KAVLace::height(older, m_resource), olderHeight);
        } else {
            QCOMPARE(older, QString("0-0-0"));
        }
    }

    void transform_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("result");
        QTest::newRow("older form") << "1-01001004.bmp-1-2" << "lace-lace/01001004.bmp-1-2";
        QTest::newRow("built-in") << "lace-lace/02002001.bmp-0-0" << "lace-lace/02002001.bmp-0-0";
        QTest::newRow("downloaded") << "lace-0-1-2" << "lace-0-1-2";
        QTest::newRow("position past the end") << "lace-3-1-2" << "0-0-0";
        QTest::newRow("switched off keeps its name") << "0-01001004.bmp-1-2" << "0-01001004.bmp-1-2";
    }
    void transform()
    {
        QFETCH(QString, para);
        QFETCH(QString, result);
        QCOMPARE(KAVParaTransform::transformLacePara(*m_resource, para), result);
    }
};

SORVANE_TEST_MAIN(TestLace)
#include "tst_lace.moc"
