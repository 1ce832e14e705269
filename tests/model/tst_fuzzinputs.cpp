#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include "fuzz/FuzzTargets.h"
#include "support/TestSupport.h"

// Every input saved for a fuzz target (seeds and what the fuzzers found: crash-*,
// timeout-*, slow-*) runs through that target's body in the normal build, so a fault a
// fuzzer once found stays found. The sanitizers are not here; a crash, an abort of a
// property or a hang still is.
class TestFuzzInputs : public QObject
{
    Q_OBJECT

    static QString corpusFolder() { return QStringLiteral(SORVANE_TEST_DATA_DIR "/fuzz"); }

private slots:
    void initTestCase() { fuzz::initialise(nullptr, nullptr, false); }

    // Every folder under tests/data/fuzz names a target; no saved input is orphaned.
    void foldersNameTargets()
    {
        const QStringList folders = QDir(corpusFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(!folders.isEmpty());
        for (const QString &folder : folders) {
            bool known = false;
            for (const fuzz::Target &t : fuzz::targets())
                known = known || folder == QLatin1String(t.name);
            QVERIFY2(known, qPrintable(folder + " is no fuzz target"));
        }
        // And every target has inputs to start from.
        for (const fuzz::Target &t : fuzz::targets())
            QVERIFY2(!QDir(corpusFolder() + "/" + t.name).entryList(QDir::Files).isEmpty(),
                     t.name);
    }

    void replay_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");
        const std::vector<fuzz::Target> &all = fuzz::targets();
        for (int i = 0; i < int(all.size()); ++i) {
            QDirIterator it(corpusFolder() + "/" + all[i].name, QDir::Files);
            QStringList files;
            while (it.hasNext())
                files << it.next();
            files.sort();
            for (const QString &f : files)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(all[i].name, QFileInfo(f).fileName())))
                    << i << f;
        }
    }

    void replay()
    {
        QFETCH(int, target);
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray input = f.readAll();
        // Saved inputs are kept small: they are fixtures, not corpora.
        QVERIFY2(input.size() <= 64 * 1024, "saved fuzz inputs stay below 64 kB");
        QElapsedTimer clock;
        clock.start();
        const int rc = fuzz::targets()[target].run(reinterpret_cast<const uint8_t *>(input.constData()),
                                                   size_t(input.size()));
        QCOMPARE(rc, 0);
        // Without sanitizers every saved input is quick; a slow one is a fault come back.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }
};

SORVANE_TEST_MAIN(TestFuzzInputs)
#include "tst_fuzzinputs.moc"
