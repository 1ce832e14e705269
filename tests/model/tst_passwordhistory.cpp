/*
 * Checks KAVPasswordHistory::load, which reads a folder's password history and returns records of
 * time and password. The current format is a single AllUsagePwd file whose parts are split by a
 * fixed marker, each part holding a time and a password on two lines. Older files, holding
 * space-separated time-and-password entries joined by |, are merged into that file on load. Every
 * test passes the same second argument. In the older files, entries carrying that value, or with
 * no password, are left out.
 */
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "model/KAVPasswordHistory.h"
#include "support/TestSupport.h"

class TestPasswordHistory : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &bytes)
    {
        // QVERIFY in a void helper returns only from the helper. The failure is still recorded,
        // but the caller carries on.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // load is given the folder with a trailing slash.
    static QString dir(QTemporaryDir &d) { return d.path() + "/"; }

private slots:
    void currentFile()
    {
        QTemporaryDir d;
        // The part after the marker has no line break, so it yields a second, empty record instead
        // of being dropped.
        write(dir(d) + "AllUsagePwd",
              "2026-01-02 03:04:05\nabc123-K)H(V-no line break here");
        const auto records = KAVPasswordHistory::load(dir(d), "40719263");
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].time, QString("2026-01-02 03:04:05"));
        QCOMPARE(records[0].password, QString("abc123"));
        QVERIFY(records[1].time.isEmpty() && records[1].password.isEmpty());
    }

    void olderFilesAreConverted()
    {
        QTemporaryDir d;
        // date time password entries joined by "|", with a trailing "|"
        write(dir(d) + "C0001",
              "2025-03-01 10:00:00 pw1|2025-03-02 11:00:00 pw1|2025-04-01 09:00:00 40719263x|"
              "2025-05-01 12:00:00|");
        write(dir(d) + "C0002", "2025-06-01 08:30:00 pw2|");
        // pw1 appears twice, and the entry with the excluded value and the one with no password
        // are dropped, leaving pw1 and pw2. Newest first puts pw2 at the front.
        const auto records = KAVPasswordHistory::load(dir(d), "40719263");
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].password, QString("pw2")); // newest first
        QCOMPARE(records[1].password, QString("pw1"));
        QCOMPARE(records[1].time, QString("2025-03-01 10:00:00")); // the first of the repeats
        // the single file now exists, private, and reads back the same
        const QString file = dir(d) + "AllUsagePwd";
        QVERIFY(QFileInfo::exists(file));
        // The merged file must not be readable by group or others.
        QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // A second load reads the new single file and returns the same order.
        const auto again = KAVPasswordHistory::load(dir(d), "40719263");
        QCOMPARE(again.size(), 2);
        QCOMPARE(again[0].password, QString("pw2"));
    }

    void malformedPartsGiveEmptyRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::newRow("empty file") << QByteArray() << 1;            // one empty record
        // Undecodable bytes still make one record, with an empty password.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4) << 1;
        // Two markers split the text into three empty parts, each giving a record with no
        // password.
        QTest::newRow("only separators") << QByteArray("-K)H(V--K)H(V-") << 3;
    }
    void malformedPartsGiveEmptyRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QTemporaryDir d;
        write(dir(d) + "AllUsagePwd", bytes);
        const auto records = KAVPasswordHistory::load(dir(d), "40719263");
        QCOMPARE(records.size(), count);
        for (const auto &r : records)
            QVERIFY(r.password.isEmpty());
    }

    // Many older files at once (about 1 MB): every password once, with its first time,
    // newest first. The expected list follows from how the input is made.
    void manyOlderRecords()
    {
        QTemporaryDir d;
        // 4 × 10,000 = 40,000 distinct passwords across four files.
        const int files = 4, perFile = 10000;
        auto time = [](int i) {
            // Record i lies i × 61 seconds after the start of 2020, so a larger i is always later.
            return QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 61)
                .toString("yyyy-MM-dd HH:mm:ss");
        };
        qint64 bytes = 0;
        for (int f = 0; f < files; ++f) {
            QByteArray text;
            for (int k = 0; k < perFile; ++k) {
                // i = k × 4 + f, so the four files together cover 0 to 39,999, each exactly once.
                const int i = k * files + f; // records of the files interleave in time
                const QByteArray pw = "pw" + QByteArray::number(i);
                text += time(i).toUtf8() + ' ' + pw + '|';
                // The repeat is 3 × 4 × 10,000 = 120,000 steps later, after every original, so
                // keeping the first use keeps time(i).
                if (k % 7 == 0) // a later use of the same password: the first one counts
                    text += time(i + 3 * files * perFile).toUtf8() + ' ' + pw + '|';
                // Every eleventh record adds one entry with the excluded value and one with no
                // password; neither may appear in the result.
                if (k % 11 == 0)
                    text += time(i).toUtf8() + " 40719263|" + time(i).toUtf8() + "|";
            }
            write(dir(d) + "C" + QString::number(f), text);
            bytes += text.size();
        }
        QElapsedTimer timer;
        timer.start();
        const auto records = KAVPasswordHistory::load(dir(d), "40719263");
        qInfo("converted %lld bytes in %lld ms", bytes, timer.elapsed()); // a figure, no limit
        QCOMPARE(records.size(), files * perFile);
        for (int n = 0; n < records.size(); ++n) {
            // With newest first, record n holds i = 39,999 − n.
            const int i = files * perFile - 1 - n;
            if (records[n].password != "pw" + QString::number(i) || records[n].time != time(i))
                QFAIL(qPrintable(QString("record %1: %2 %3").arg(n).arg(records[n].time,
                                                                          records[n].password)));
        }
    }

    void unreadableFileAndMissingFolder()
    {
        QTemporaryDir d;
        // A folder in the file's place cannot be read as a file, so load gives an empty list, just
        // as it does for a folder that does not exist.
        QDir(d.path()).mkdir("AllUsagePwd"); // a folder where the file should be
        QVERIFY(KAVPasswordHistory::load(dir(d), "40719263").isEmpty());
        QVERIFY(KAVPasswordHistory::load("/nonexistent/PwdHis/", "40719263").isEmpty());
    }
};

SORVANE_TEST_MAIN(TestPasswordHistory)
#include "tst_passwordhistory.moc"
