#include <QDir>
#include <QElapsedTimer>
#include <QTranslator>
#include <QtTest>

#include "TableChecks.h"
#include "XlsxSupport.h"
#include "editors/KAVTableModel.h"
#include "support/TestSupport.h"

using namespace xlsxsupport;

// Damaged packages (flipped bytes, cut archives, absurd numbers, odd merges): each import
// loads within the limits, finds nothing to import, or reports one failure that names the file.
class TestXlsxMutation : public QObject
{
    Q_OBJECT

private slots:
    // Packages that name a far cell give a table at the cell budget, dozens of times.
    void initTestCase()
    {
        keepFreedPages();
        // the failures read as the operator reads them, each naming its file
        QVERIFY(m_english.load(QStringLiteral(":/en_US.qm")));
        QCoreApplication::installTranslator(&m_english);
    }

    void damagedPackages()
    {
        QVERIFY2(fixturesReady(), "the workbook fixtures were not written (ctest's editors_xlsxfixtures)");
        const QDir dir(fixture("mutants"));
        const QStringList files = dir.entryList({"*.xlsx"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3000);
        int loaded = 0, failed = 0, offered = 0, nothing = 0;
        QElapsedTimer t;
        t.start();
        for (const QString &name : files) {
            KAVTableModel m;
            m.setRectWidth(200);
            const QByteArray before = m.documentData();
            const Outcome o = import(m, dir.filePath(name));
            if (!o.found.isEmpty()) {
                ++offered;
                QVERIFY2(o.loaded == 0 && o.messages.isEmpty(), qPrintable(name));
                // Every offered worksheet can be asked for; each either loads or fails.
                for (const QString &sheet : m.sheetNames()) {
                    KAVTableModel n;
                    n.setRectWidth(200);
                    const Outcome p = import(n, dir.filePath(name), sheet);
                    QVERIFY2(p.loaded <= 1, qPrintable(name));
                    QVERIFY2(p.loaded == 1 || p.messages.isEmpty()
                                 || (p.messages.size() == 1 && p.messages.first().contains(name)),
                             qPrintable(name + ": " + p.messages.join('|')));
                    const QString fault = tablechecks::invariantFault(n);
                    QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
                }
            } else if (o.loaded == 1) {
                ++loaded;
                const QString fault = tablechecks::invariantFault(m);
                QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
                QVERIFY2(o.messages.size() <= 1 && (o.messages.isEmpty() || !o.messages.first().isEmpty()),
                         qPrintable(name));
            } else if (o.messages.size() == 1) {
                ++failed;
                QVERIFY2(o.messages.first().contains(name), qPrintable(name + ": " + o.messages.first()));
                QVERIFY2(m.documentData() == before, qPrintable(name));
            } else {
                ++nothing; // an empty worksheet: nothing changes
                QVERIFY2(o.messages.isEmpty() && m.documentData() == before, qPrintable(name));
            }
        }
        qInfo("%d packages in %lld ms: %d loaded, %d failed, %d offered a choice, %d empty",
              int(files.size()), t.elapsed(), loaded, failed, offered, nothing);
        QVERIFY(loaded > 100);
        QVERIFY(failed > 100);
    }

private:
    QTranslator m_english;
};

SORVANE_TEST_MAIN(TestXlsxMutation)
#include "tst_xlsxmutation.moc"
