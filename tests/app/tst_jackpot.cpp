/*
 * Tests the step that runs an outside program to learn a jackpot amount before an automatic send.
 * KAVJackpot::readAmount is called directly with small shell scripts written into a temporary
 * folder. Each row checks whether the text of JackPot.txt is reported, and that the call returns
 * in time. The other tests use a fresh LEDManager each and point the "JackpotProgram" setting at a
 * script. They check which sends run it, what the peer gets for each queued screen, and which
 * messages are shown. Scripts touch a marker file, so a test can tell whether the program ran at
 * all.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "app/KAVJackpot.h"
#include "app/LEDManager.h"
#include "generate/GenerateData.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "support/PeerFrames.h"
#include "support/ManagerFixture.h"
#include "support/SignalRecorder.h"
#include "support/TestSupport.h"

namespace {

// The screen document a controller would find in the data (the peer's reading).
QString sentDocument(const QByteArray &sent)
{
    // The result is the "json" string inside the "phone" object of what readPlayData returns; a
    // missing key gives an empty string, so the contains checks fail instead of crashing.
    const QJsonObject read = testsupport::readPlayData(sent, {"--sent"});
    return read["phone"].toObject()["json"].toString();
}
} // namespace

// The jackpot step: an outside program leaves the amount in "JackPot.txt", and the first
// screen of an automatic send shows it where its captions say "@AMOUNT".
class TestJackpot : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    // Made again in init and dropped in cleanup, so every test and every data row starts from a
    // fresh manager and settings it has not touched.
    std::unique_ptr<LEDManager> m;
    // Holds the scripts and the marker for the whole test object; a later script of the same name
    // overwrites the earlier one, because WriteOnly truncates.
    QTemporaryDir scripts;

    // A stand-in program: a shell script of the given body.
    QString script(const QString &name, const QString &body)
    {
        const QString path = scripts.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The shebang line lets the system run the file with /bin/sh.
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        // Without the owner's execute bit the script could not be started, and every row would
        // behave like "cannot start".
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // Scripts that touch this path prove they were run; init removes it so a test sees only its
    // own run.
    QString marker() const { return scripts.filePath("started"); }

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
        QFile::remove(marker());
        // Removes an amount left by an earlier test in the application folder.
        QFile::remove(QDir(m->applicationFolder()).filePath("JackPot.txt"));
    }
    void cleanup() { m.reset(); }

    void outcomes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("amount");
        QTest::newRow("writes and exits 0") << "printf '1 234 567' > JackPot.txt" << true << "1 234 567";
        // exec replaces the shell with sleep, so the process outlives the limit given to
        // readAmount; the amount written first is still expected.
        QTest::newRow("writes and keeps running") << "printf 'still 9' > JackPot.txt; exec sleep 30" << true << "still 9";
        QTest::newRow("exits 1") << "printf '5' > JackPot.txt; exit 1" << false << "";
        // The script kills its own shell after writing the file, so the program ends by a signal
        // and its file must be ignored.
        QTest::newRow("crashes") << "printf '5' > JackPot.txt; kill -9 $$" << false << "";
        QTest::newRow("leaves no file") << "exit 0" << false << "";
        // An empty body makes the test pass a path that does not exist, so the program cannot
        // start.
        QTest::newRow("cannot start") << "" << false << "";
        // The script writes its working directory only when its first argument is -o, so this row
        // checks both the argument and the folder.
        QTest::newRow("runs in the given folder") << "[ \"$1\" = -o ] && pwd > JackPot.txt" << true << "<folder>";
    }
    void outcomes()
    {
        QFETCH(QString, body);
        QFETCH(bool, read);
        QFETCH(QString, amount);
        QTemporaryDir folder;
        const QString program = body.isEmpty() ? folder.filePath("missing") : script("p", body);
        // an old amount never passes for a new one
        QFile old(folder.filePath("JackPot.txt"));
        old.open(QIODevice::WriteOnly);
        old.write("yesterday");
        old.close();
        // A failed read must leave the out parameter untouched, which the "unset" check below
        // relies on.
        QString got = "unset";
        QElapsedTimer t;
        t.start();
        // The call gets the program, the folder and 500, and must come back within 5 s even for
        // the script that sleeps 30 s.
        QCOMPARE(KAVJackpot::readAmount(program, folder.path(), 500, &got), read);
        QVERIFY(t.elapsed() < 5000);
        if (read)
            QCOMPARE(got.trimmed(), amount == "<folder>" ? QDir(folder.path()).canonicalPath() : amount);
        else
            QCOMPARE(got, QString("unset"));
    }

    void defaultProgram()
    {
        // With no setting, the program is "Lotto" in the application folder; the "JackpotProgram"
        // setting replaces it.
        QCOMPARE(m->jackpotProgram(), QDir(m->applicationFolder()).filePath("Lotto"));
        QSettings().setValue("JackpotProgram", "/opt/lotto/run");
        QCOMPARE(m->jackpotProgram(), QString("/opt/lotto/run"));
    }

    // Automatic LAN send of two screens that both show "@AMOUNT": only the first gets the
    // amount, in the data; the operator's items keep the placeholder.
    void amountInTheFirstScreenOnly()
    {
        // The script first touches the marker, so the later check proves the program ran during
        // this send.
        QSettings().setValue("JackpotProgram", script("lotto", "touch " + marker() + "; printf '777 000' > JackPot.txt"));
        m->setInfoContent("Jackpot @AMOUNT today");
        m->addScreen();
        m->setCurrentScreenIndex(1);
        m->setInfoContent("Next @AMOUNT");
        m->setCommunicationMode(1);
        m->setAutoSend(true);
        m->setClientNum("C1@0,C2@1");
        SignalRecorder rec(m.get());
        const auto handed = testsupport::recordHandedOn(m.get());
        m->sendData();
        // The send finishes asynchronously; waits up to 20 s for the queue to stop walking.
        QTRY_VERIFY_WITH_TIMEOUT(!m->sendQueueWalking(), 20000);
        QVERIFY(QFile::exists(marker()));
        QCOMPARE(m->sendQueue().keys(), (QStringList{"0", "1"}));
        const QString first = sentDocument(handed->value("0"));
        const QString second = sentDocument(handed->value("1"));
        QVERIFY2(first.contains("Jackpot 777 000 today"), qPrintable(first.left(400)));
        QVERIFY(second.contains("Next @AMOUNT"));
        QCOMPARE(m->screenGroups().at(0)->currentScreen()->programs.at(0)->rect(0)->infos.at(0)->content(),
                 QString("Jackpot @AMOUNT today"));
        // A successful read shows no message to the operator.
        QCOMPARE(rec.count("showMsgCalled"), 0);
    }

    void failureSendsNothing()
    {
        QSettings().setValue("JackpotProgram", script("lotto", "exit 1"));
        m->setInfoContent("Jackpot @AMOUNT");
        m->setCommunicationMode(1);
        m->setAutoSend(true);
        m->setClientNum("C1@0");
        SignalRecorder rec(m.get());
        const auto handed = testsupport::recordHandedOn(m.get());
        m->sendData();
        QVERIFY(rec.count("showMsgCalled") > 0);
        // The failure reaches the operator as the key "ReadLottoFailed" with 0 and an empty
        // string.
        QCOMPARE(rec.entries().at(rec.indexOf("showMsgCalled")).args, (QVariantList{"ReadLottoFailed", 0, ""}));
        // The queue is not walking right after sendData, so the failed read stopped the send
        // before any screen was queued.
        QVERIFY(!m->sendQueueWalking());
        QTest::qWait(200);
        // After a short wait the generator still holds no data.
        QCOMPARE(m->generator()->data, QByteArray()); // nothing was generated
        // the next send is not refused as one still running
        rec.clear();
        m->setInfoContent("No jackpot");
        m->sendData();
        // No commandResult means the second send was not refused.
        QCOMPARE(rec.count("commandResult"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!handed->value("0").isEmpty(), 20000);
    }

    void noProgramWithoutPlaceholder_data()
    {
        QTest::addColumn<bool>("autoSend");
        QTest::addColumn<QString>("content");
        QTest::newRow("no placeholder") << true << "Plain text";
        QTest::newRow("operator's own send") << false << "Jackpot @AMOUNT";
    }
    void noProgramWithoutPlaceholder()
    {
        QFETCH(bool, autoSend);
        QFETCH(QString, content);
        QSettings().setValue("JackpotProgram", script("lotto", "touch " + marker() + "; printf 1 > JackPot.txt"));
        m->setInfoContent(content);
        m->setCommunicationMode(1);
        m->setAutoSend(autoSend);
        m->setClientNum("C1@0");
        const auto handed = testsupport::recordHandedOn(m.get());
        m->sendData();
        QTRY_VERIFY_WITH_TIMEOUT(!m->sendQueueWalking(), 20000);
        // No marker means the program never ran, and the caption goes out unchanged.
        QVERIFY(!QFile::exists(marker()));
        QVERIFY(sentDocument(handed->value("0")).contains(content));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestJackpot)
#include "tst_jackpot.moc"
