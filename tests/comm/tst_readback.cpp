#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "model/KAVPaths.h"
#include "model/KAVScreenJson.h"
#include "support/FakeCard.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpSocket>

namespace {

// An unreadable file gives an empty array, so a missing data file fails the comparison instead of
// stopping the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Controller memory holding a summary block at 0x40 (two bytes, length, text) and a
// phone-message text after it; the cells 0x21 and 0x0D point at them.
QString memoryWith(const QByteArray &summary, qint64 declared = -1, const QByteArray &phone = QByteArray())
{
    // 0x40 zero bytes put the summary block at 0x40.
    QByteArray m(0x40, '\0');
    m.append('\0').append('\x01');
    // The head is two bytes 00 01 and a four-byte length. Passing declared writes another length;
    // the quint32 cast keeps a value such as 0xFFFFFFFA as its 32-bit pattern.
    KAVPublicTools::writeBigEndian(m, m.size(), int(quint32(declared < 0 ? summary.size() : declared)), 4);
    m.append(summary);
    const int phoneAt = m.size();
    // The phone text gets a four-byte length equal to its size plus 4.
    KAVPublicTools::writeBigEndian(m, phoneAt, phone.size() + 4, 4);
    m.append(phone);
    // The cell at 0x21 points at the summary block and the one at 0x0D at the phone text.
    KAVPublicTools::writeBigEndian(m, 0x21, 0x40, 4);
    KAVPublicTools::writeBigEndian(m, 0x0D, phoneAt, 4);
    // The fake takes memory as upper-case hex text.
    return QString::fromLatin1(m.toHex().toUpper());
}

// Puts the same separator string before the kind letter and before the JSON.
QByteArray summaryOf(const QString &kind, const QByteArray &json)
{
    return "DuvUvizeDiz-K)HPHMSG(V-" + kind.toUtf8() + "-K)HPHMSG(V-" + json;
}

} // namespace

// Read-back of the last play data from fake cards whose memory holds a summary block:
// the golden screen comes back whole in direct and LAN mode; broken blocks change nothing.
class TestReadBack : public QObject
{
    Q_OBJECT
    testsupport::FakeCard m_fake;
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;

    // The plain screen JSON expected after a read-back; the checksummed one is what the cards
    // hold.
    QString goldenPath() const { return testsupport::dataFile("screenjson/screen.json"); }
    QString checksummedPath() const { return testsupport::dataFile("screenjson/screen.checksummed.json"); }

    // Formats each result as "hex code:text", e.g. 0xAC gives "ac:SuccessReadProgram".
    static QStringList messages(const QSignalSpy &spy)
    {
        QStringList out;
        for (const auto &args : spy)
            out << QString::number(args.at(0).toInt(), 16) + ":" + args.at(1).toString();
        return out;
    }
    // (address, length) of every memory read the card received on a transport.
    QList<QPair<int, int>> memoryReads(const QString &transport)
    {
        QList<QPair<int, int>> out;
        for (const auto v : m_fake.received(transport)) {
            const QJsonObject e = v.toObject();
            // Only incoming memory reads count; other requests and the card's answers are skipped.
            if (e.value("dir").toString() == "in" && e.value("name").toString() == "memory read")
                out << qMakePair(e.value("address").toInt(), e.value("length").toInt());
        }
        return out;
    }
    QString readsText(const QString &transport)
    {
        QStringList rows;
        for (const auto &r : memoryReads(transport))
            rows << QStringLiteral("  %1 read at 0x%2, %3 bytes").arg(transport).arg(r.first, 0, 16).arg(r.second);
        return rows.join('\n');
    }
    QByteArray currentJson() const
    {
        return KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(m_m->currentScreen()));
    }
    void listLanCard()
    {
        NetworkControllerInfo *entry = m_m->controllerList().ensure("A1B2C3D4");
        entry->ip = QHostAddress("10.47.0.1");
        entry->olState = 1;
    }

private slots:
    void initTestCase()
    {
        // Short time limits make failing exchanges end quickly.
        KAVTimings t;
        t.connectMs = t.writeMs = t.replyMs = 800;
        t.pieceWaitMs = 2000;
        t.retryPauseMs = 10;
        KAVTimings::set(t);
        QJsonObject direct{{"address", "192.168.47.1"}, {"number", "D4E5F6"}, {"password", "secret99"},
                           {"encrypted", true}, {"phoneScreen", checksummedPath()}, {"phoneKind", "P"},
                           {"phoneMessage", "DuvUvizeDiz:firstDuvUvizeDiz:second"}};
        // The LAN card copies the direct one, differing only in address and number.
        QJsonObject lan = direct;
        lan["address"] = "10.47.0.1";
        lan["number"] = "A1B2C3D4";
        QString error;
        QVERIFY2(m_fake.start({{"cards", QJsonArray{direct, lan}}}, "rb", {"192.168.47.2/24", "10.47.0.2/24"},
                              &error),
                 qPrintable(error));
        m_m = testsupport::freshManager(&m_engine);
        // Matches the cards' password so direct logins succeed.
        m_m->directLink().password = "secret99";
    }
    void init()
    {
        m_fake.ask({{"op", "clear"}});
        m_m->setCommunicationMode(0);
    }
    void cleanupTestCase()
    {
        m_m.reset();
        m_fake.stop();
        KAVTimings::reset();
    }

    void goldenScreenDirect()
    {
        const QByteArray golden = readAll(goldenPath());
        // The screen must differ before the read, so the equality afterwards shows the read
        // replaced it.
        QVERIFY(currentJson() != golden);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_readProgram();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{"ac:SuccessReadProgram"});
        QCOMPARE(currentJson(), golden);
        QCOMPARE(m_m->currentScreen()->mainViewEdition, 2);
        // The block's total: the checksummed JSON, 36 more summary bytes, and the 6-byte head that
        // memoryWith also lays out.
        const int total = readAll(checksummedPath()).size() + 36 + 6;
        qInfo("direct read-back of a %d-byte block:\n%s", total, qPrintable(readsText("direct")));
        const QList<QPair<int, int>> reads = memoryReads("direct");
        // Four reads: the 4-byte pointer at 0x21, the 6-byte head, then the body as 8169 bytes and
        // the rest.
        QCOMPARE(reads.size(), 4);
        QCOMPARE(reads.at(0), qMakePair(0x21, 4));
        QCOMPARE(reads.at(1).second, 6);
        QCOMPARE(reads.at(2), qMakePair(reads.at(1).first, 8169));
        // The second piece starts where the first ended and carries the remaining total - 8169
        // bytes.
        QCOMPARE(reads.at(3), qMakePair(reads.at(1).first + 8169, total - 8169));
    }

    void goldenScreenLan()
    {
        m_m->setCommunicationMode(1);
        listLanCard();
        m_m->setClientNum("A1B2C3D4");
        // A new screen makes sure the current JSON differs from the golden one before the read.
        m_m->addScreen();
        const QByteArray golden = readAll(goldenPath());
        QVERIFY(currentJson() != golden);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_readProgram("A1B2C3D4");
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{"ac:SuccessReadProgram"});
        QCOMPARE(currentJson(), golden);
        const QList<QPair<int, int>> reads = memoryReads("lan");
        qInfo("LAN read-back (8-character number), first pieces:\n%s",
              qPrintable(readsText("lan").split('\n').mid(0, 5).join('\n')));
        QVERIFY(reads.size() > 4);
        int sum = 0;
        // From the third read on, LAN pieces are at most 274 bytes and together cover the same
        // total as the direct read.
        for (int i = 2; i < reads.size(); ++i) {
            QVERIFY(reads.at(i).second <= 274);
            sum += reads.at(i).second;
        }
        QCOMPARE(reads.at(2).second, 274);
        QCOMPARE(sum, readAll(checksummedPath()).size() + 36 + 6);
    }

    // After a send the selection holds "number@screen" entries: the read-back the window
    // asks for (no address) reaches the controller chosen, and says why when none is.
    void lanReadBackAfterASend_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("result");
        QTest::newRow("sent to it") << "A1B2C3D4@0" << "ac:SuccessReadProgram";
        // With two entries, the read-back goes to A1B2C3D4, the one the list holds.
        QTest::newRow("sent to it and another") << "A1B2C3D4@0,FFFF01@1" << "ac:SuccessReadProgram";
        // With no controller chosen the result has code 0 and names why.
        QTest::newRow("nothing chosen") << "" << "0:CannotFindControllerNoneTicked";
    }
    void lanReadBackAfterASend()
    {
        QFETCH(QString, selection);
        QFETCH(QString, result);
        m_m->setCommunicationMode(1);
        listLanCard();
        m_m->setClientNum(selection);
        m_m->addScreen();
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // No number is passed, so the controller comes from the selection.
        m_m->cmd_readProgram();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{result});
        if (result.startsWith("ac:"))
            QCOMPARE(currentJson(), readAll(goldenPath()));
    }

    // Whatever is wrong with the block, the screen stays as it was.
    void brokenBlocks_data()
    {
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("pieceReads");
        const QByteArray golden = readAll(checksummedPath());
        const QStringList cannot{"0:CannotReadBackProgram"};
        // Only one separator precedes the JSON, so no kind letter can be split off; both pieces
        // are read, yet the read fails.
        QTest::newRow("two parts") << memoryWith("DuvUvizeDiz-K)HPHMSG(V-" + golden) << cannot << 2;
        // A JSON array instead of an object is refused; the short block needs one piece.
        QTest::newRow("JSON array") << memoryWith(summaryOf("S", "[1, 2]")) << cannot << 1;
        QTest::newRow("no summary mark") << memoryWith(summaryOf("S", golden).mid(1)) << cannot << 2;
        QByteArray tampered = golden;
        // Raising the Checksums value by one makes the check fail; only this row leaves the
        // ReadScreenFailed file.
        tampered.replace("\"Checksums\": 533234", "\"Checksums\": 533235");
        QTest::newRow("tampered checksum") << memoryWith(summaryOf("S", tampered))
                                           << QStringList{"0:ReadBackCheckFailed", "0:CannotReadBackProgram"} << 2;
        const QStringList blockFailed{"ac:CannotReadBackProgram", "0:CannotReadBackProgram"};
        // Declared lengths that are too large are refused before any piece is read.
        QTest::newRow("total above the limit") << memoryWith(summaryOf("S", golden), 0x800000) << blockFailed << 0;
        // 0xFFFFFFFA plus the 6-byte head is 0x100000000, which wraps to 0 in 32 bits.
        QTest::newRow("total wraps to 0") << memoryWith(summaryOf("S", golden), 0xFFFFFFFA) << blockFailed << 0;
    }
    void brokenBlocks()
    {
        QFETCH(QString, memory);
        QFETCH(QStringList, expected);
        QFETCH(int, pieceReads);
        // Removed first so the final check sees only this row's file.
        QFile::remove(KAVPaths::appFile("ReadScreenFailed"));
        // Card 0 is the direct card that cmd_readProgram reaches in direct mode.
        m_fake.set(0, {{"memory", memory}});
        KAVScreen *before = m_m->currentScreen();
        const QByteArray json = currentJson();
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_readProgram();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), expected);
        // The same object must stay current, not merely an equal copy.
        QCOMPARE(m_m->currentScreen(), before);
        QCOMPARE(currentJson(), json);
        // The pointer read and the head read are subtracted, leaving the body pieces.
        QCOMPARE(memoryReads("direct").size() - 2, pieceReads);
        QCOMPARE(QFile::exists(KAVPaths::appFile("ReadScreenFailed")), QByteArray(QTest::currentDataTag()) == "tampered checksum");
    }

    // The slot of the rebuilt screen: kind (the JSON's edition, else the letter) × colour.
    void slotOfTheScreen_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("withEdition");
        QTest::addColumn<QString>("letter");
        for (int slot = 0; slot < 4; ++slot) {
            QTest::newRow(qPrintable(QString("slot %1, edition in the JSON").arg(slot))) << slot << true << "X";
            QTest::newRow(qPrintable(QString("slot %1, by the letter").arg(slot)))
                << slot << false << (slot < 2 ? "S" : "P");
        }
    }
    void slotOfTheScreen()
    {
        QFETCH(int, slot);
        QFETCH(bool, withEdition);
        QFETCH(QString, letter);
        ScreenGroup *group = m_m->screenGroups().at(m_m->currentScreenIndex());
        QJsonObject doc = KAVScreenJson::screenToJson(group->screens[slot]);
        // Without the edition, the kind comes from the summary letter: S for slots 0 and 1, P for
        // 2 and 3.
        if (!withEdition) {
            QJsonObject s = doc.value("Screen").toObject();
            s.remove("mainViewEdition");
            doc["Screen"] = s;
        }
        // The checksum is added after the edit so the read-back's check passes.
        KAVScreenJson::addChecksum(doc);
        m_fake.set(0, {{"memory", memoryWith(summaryOf(letter, KAVScreenJson::toIndentedJson(doc)))}});
        // Another slot is made current first, e.g. slot 3 leaves curIndex at 0, so the read-back
        // has to switch it.
        group->curIndex = (slot + 1) % 4;
        m_m->refreshScreen();
        // The old object of this slot and another slot's object are kept to compare after the
        // read.
        KAVScreen *old = group->screens[slot];
        KAVScreen *other = group->screens[(slot + 2) % 4];
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_readProgram();
        QVERIFY(m_m->exchanges().settle(60000));
        QCOMPARE(messages(results), QStringList{"ac:SuccessReadProgram"});
        QCOMPARE(group->curIndex, slot);
        // The slot gets a newly built screen, while the slot two away keeps its object.
        QVERIFY(group->screens[slot] != old);
        QCOMPARE(m_m->currentScreen(), group->screens[slot]);
        QCOMPARE(group->screens[(slot + 2) % 4], other);
    }

    void phoneMessagesFromTheLan()
    {
        m_m->setCommunicationMode(1);
        QTcpSocket s;
        s.connectToHost(QHostAddress("10.47.0.1"), 36990);
        QVERIFY(s.waitForConnected(2000));
        // Pre-filled so the compare shows readPhoneMessages overwrote it.
        QByteArray out = "untouched";
        // Uses the test's own connected socket and the LAN card's number.
        m_m->readPhoneMessages(&s, out, "A1B2C3D4");
        // Matches the phoneMessage text given in initTestCase.
        QCOMPARE(out, QByteArray("DuvUvizeDiz:firstDuvUvizeDiz:second"));
        s.abort();
    }

    void notOnTheHotspot()
    {
        // An address that no card of the fake answers.
        m_m->directLink().controllerAddress = "10.99.0.1";
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->cmd_readProgram();
        QVERIFY(m_m->exchanges().settle(60000));
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave
        // it changed for later tests.
        m_m->directLink().controllerAddress = "192.168.47.1";
        QCOMPARE(messages(results), QStringList{"0:NoConnectedMsg"});
        m_m->setCommunicationMode(1);
        // A number absent from the controller list.
        m_m->cmd_readProgram("NOSUCH");
        QVERIFY(m_m->exchanges().settle(60000));
        // the controller looked for is named
        QCOMPARE(messages(results).last(), "0:" + LEDManager::tr("CannotFindControllerNamed").arg("NOSUCH"));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestReadBack)
#include "tst_readback.moc"
