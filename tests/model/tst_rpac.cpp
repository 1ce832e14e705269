/*
 * Tests the rpac framing in KAVPublicTools: building a header with packRpac, rpacHeader and
 * packRpacIds, and reading frames with parseRpacHeader, checkRpac and unpackRpac. From the fixed
 * byte checks, a header has 18 fixed bytes plus the names. Those fixed bytes are the magic,
 * version, kind, type, three name lengths, a 4-byte length, a 2-byte data sum, a 1-byte header sum
 * and a flag byte. An external Python script, run through testsupport::runPeer, encodes and
 * decodes the same frames so that both sides are checked against each other. Other rows cover
 * broken, truncated, concatenated and oversized frames.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>

#include "model/KAVPublicTools.h"
#include "support/TestSupport.h"

using testsupport::fromHex;
using testsupport::toHex;

// The "rpac" envelope, checked both ways against an independent Python peer.
class TestRpac : public QObject
{
    Q_OBJECT

    static QJsonObject peerDecode(const QByteArray &frame)
    {
        // On any peer failure an empty object is returned, so ok reads false and the caller's
        // check fails.
        bool ok = false;
        const QByteArray out = testsupport::runPeer("rpac.py", {"decode"}, frame, &ok);
        return ok ? QJsonDocument::fromJson(out).object() : QJsonObject();
    }
    static QByteArray peerEncode(const QByteArray &data, int type, int flag, const QByteArray &n1,
                                 const QByteArray &n2, const QByteArray *n3 = nullptr)
    {
        // Names are passed to the script as hex text, so empty, binary or UTF-8 names survive the
        // command line unchanged; the payload goes on the script's input.
        QStringList args{"encode", QString::number(type), QString::number(flag),
                         QString::fromLatin1(n1.toHex()), QString::fromLatin1(n2.toHex())};
        if (n3)
            args << QString::fromLatin1(n3->toHex());
        bool ok = false;
        const QByteArray out = testsupport::runPeer("rpac.py", args, data, &ok);
        return ok ? out : QByteArray();
    }

private slots:
    void emptyFrameWithTwoNames()
    {
        QByteArray data;
        // packRpac prepends the header to data in place; with an empty payload the frame is only
        // the 20-byte header for one-byte names.
        QVERIFY(KAVPublicTools::packRpac(data, "a", "b", 0x05, 0x04));
        // The header sum here covers version through name2 (1+129+5+1+97+1+98 = 332, low byte
        // 0x4C). The remaining header bytes are zero and add nothing, and the flag 0x04 after the
        // sum is outside it.
        const quint8 s = (0x01 + 0x81 + 0x05 + 0x01 + 0x61 + 0x01 + 0x62) & 0xFF;
        QCOMPARE(toHex(data), toHex(fromHex("7270616301810501610162000000000000000000")
                                        .replace(18, 1, QByteArray(1, char(s)))
                                        .replace(19, 1, QByteArray(1, char(0x04)))));
        QCOMPARE(data.size(), 20);
    }

    void dataSumIsSixteenBits()
    {
        QByteArray data(300, char(0xFF));
        const QByteArray h = KAVPublicTools::rpacHeader(data, "a", "b", 1, 0);
        // The data sum is the low 16 bits of the byte total, stored high byte first: 300 x 0xFF =
        // 76500 = 0x12AD4, which stores as 2A D4.
        QCOMPARE(toHex(h.mid(h.size() - 4, 2)), QString("2A D4"));
    }

    void idsAreFourByteNames()
    {
        QByteArray data("xyz");
        // The first two numbers become 4-byte big-endian names, each preceded by its length 4: the
        // name1 length sits at byte 7, followed by 00 00 00 07, then length 4 and 00 00 00 01.
        QVERIFY(KAVPublicTools::packRpacIds(data, 7, 1, 2, 3));
        QCOMPARE(toHex(data.mid(7, 10)), QString("04 00 00 00 07 04 00 00 00 01"));
        QVERIFY(KAVPublicTools::checkRpac(data));
    }

    // Frames we build are read by the peer, and frames the peer builds are read by us.
    void peerRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("name1");
        QTest::addColumn<QByteArray>("name2");
        QTest::addColumn<bool>("hasName3");
        QTest::addColumn<QByteArray>("name3");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("flag");
        QTest::newRow("empty") << QByteArray() << QByteArray("a") << QByteArray("b") << false
                               << QByteArray() << 0 << 0;
        QTest::newRow("third name") << QByteArray("payload") << QByteArray("server")
                                    << QByteArray("C1234567") << true << QByteArray("group")
                                    << 9 << 4;
        QTest::newRow("empty names") << QByteArray(1000, char(0xAB)) << QByteArray() << QByteArray()
                                     << false << QByteArray() << 255 << 255;
        QTest::newRow("utf8 name") << QByteArray("\x00\x01\x02", 3) << QString("控制卡").toUtf8()
                                   << QByteArray("b") << true << QByteArray() << 1 << 1;
        QTest::newRow("127 bytes") << QByteArray("x") << QByteArray(127, 'n') << QByteArray(127, 'm')
                                   << true << QByteArray(127, 'o') << 3 << 2;
    }
    void peerRoundTrip()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, name1);
        QFETCH(QByteArray, name2);
        QFETCH(bool, hasName3);
        QFETCH(QByteArray, name3);
        QFETCH(int, type);
        QFETCH(int, flag);
        const QByteArray *n3 = hasName3 ? &name3 : nullptr;

        // rpacHeader returns only the header, so the payload is appended to compare whole frames
        // byte for byte with the peer's.
        const QByteArray ours = KAVPublicTools::rpacHeader(payload, name1, name2, quint8(type),
                                                           quint8(flag), n3) + payload;
        const QByteArray theirs = peerEncode(payload, type, flag, name1, name2, n3);
        QCOMPARE(toHex(ours), toHex(theirs));

        const QJsonObject decoded = peerDecode(ours);
        QVERIFY2(decoded.value("ok").toBool(), qPrintable(decoded.value("error").toString()));
        QCOMPARE(decoded.value("data").toString(), QString::fromLatin1(payload.toHex()));
        // 0x81 is the kind byte that every frame built here carries.
        QCOMPARE(decoded.value("kind").toInt(), 0x81);

        int l1, l2, kind, l3, offset;
        quint32 length;
        QVERIFY(KAVPublicTools::parseRpacHeader(theirs, l1, l2, kind, l3, offset, length));
        QCOMPARE(l1, name1.size());
        QCOMPARE(l2, name2.size());
        QCOMPARE(l3, hasName3 ? name3.size() : 0);
        // The payload offset is the 18 fixed bytes plus the three name lengths; an absent third
        // name counts as zero.
        QCOMPARE(offset, 18 + name1.size() + name2.size() + (hasName3 ? name3.size() : 0));
        QCOMPARE(int(length), payload.size());
        QByteArray stripped = theirs;
        QVERIFY(KAVPublicTools::unpackRpac(stripped));
        QCOMPARE(stripped, payload);
    }

    void nameOver127BytesIsRefused()
    {
        QByteArray data("keep");
        // Names are limited to 127 bytes, as the 127 bytes round-trip row shows. A refused pack
        // leaves data exactly as it was.
        QVERIFY(!KAVPublicTools::packRpac(data, QString(128, 'n'), "b", 1, 1));
        QCOMPARE(data, QByteArray("keep"));
        const QByteArray longName(200, 'x');
        QVERIFY(KAVPublicTools::rpacHeader(data, "a", "b", 1, 1, &longName).isEmpty());
    }

    void readersRejectBadFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QByteArray good("hello");
        KAVPublicTools::packRpac(good, "a", "b", 1, 0);

        // Each broken frame starts from a valid five-byte payload with names a and b, 25 bytes in
        // all, and changes one thing: the version byte, the header sum at byte 18, the last
        // payload byte, or the first magic byte.
        QByteArray version = good;
        version[4] = 0x02;
        QByteArray headerSum = good;
        headerSum[headerSum.size() - 5 - 2] = char(headerSum.at(headerSum.size() - 7) + 1);
        QByteArray dataByte = good;
        dataByte[dataByte.size() - 1] = 'X';
        QByteArray magic = good;
        magic[0] = 'R';
        QTest::newRow("version 02") << version;
        QTest::newRow("header sum") << headerSum;
        QTest::newRow("data sum") << dataByte;
        QTest::newRow("magic") << magic;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("magic only") << QByteArray("rpac");
    }
    void readersRejectBadFrames()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!KAVPublicTools::checkRpac(frame));
        QByteArray copy = frame;
        QVERIFY(!KAVPublicTools::unpackRpac(copy));
        QCOMPARE(copy, frame);
        // parseRpacHeader reads only the header, so it is asserted to fail only for the version
        // row; a payload change leaves the header valid.
        if (frame.size() > 4 && frame.at(4) == 0x02) {
            int a, b, c, d, e;
            quint32 f;
            QVERIFY(!KAVPublicTools::parseRpacHeader(frame, a, b, c, d, e, f));
        }
    }

    void truncatedFramesWaitForMoreBytes()
    {
        QByteArray full(64, char(0));
        for (int i = 0; i < full.size(); ++i)
            full[i] = char(i * 7);
        // With names src and dst the header is 24 bytes, so the frame is 88 bytes and the loop
        // tries every prefix from 0 to 87.
        KAVPublicTools::packRpac(full, "src", "dst", 1, 0);
        for (int cut = 0; cut < full.size(); ++cut) {
            QByteArray part = full.left(cut);
            QVERIFY2(!KAVPublicTools::unpackRpac(part), qPrintable(QString::number(cut)));
            // A prefix must be refused without being changed, so a caller can append more bytes
            // and try again.
            QCOMPARE(part, full.left(cut));
        }
        QByteArray whole = full;
        QVERIFY(KAVPublicTools::unpackRpac(whole));
        QCOMPARE(whole.size(), 64);
    }

    void frameFollowedByTheNext()
    {
        const QByteArray n3("third");
        QByteArray first("one");
        KAVPublicTools::packRpac(first, "a", "b", 1, 0, &n3);
        QByteArray second("two");
        KAVPublicTools::packRpac(second, "a", "b", 1, 0);
        // The first frame carries a third name, so its header differs in length from the second;
        // nine bytes of the second frame follow it.
        QByteArray stream = first + second.left(9);
        QVERIFY(KAVPublicTools::unpackRpac(stream));
        // unpackRpac strips only the first frame's header and leaves its payload followed by the
        // trailing bytes of the next frame.
        QCOMPARE(stream, QByteArray("one") + second.left(9));
    }

    void hugeDeclaredLengthReturnsAtOnce()
    {
        // A peer declaring 4 GiB of data is refused without summing or waiting.
        QByteArray frame = fromHex("72 70 61 63 01 81 01 01 61 01 62 00 FF FF FF FF 00 00");
        int sum = 0;
        for (int i = 4; i < frame.size(); ++i)
            sum += quint8(frame.at(i));
        // The header sum is computed here over bytes 4 to 17, the way the header checks it, so the
        // header itself is valid and only the declared length is out of reach.
        frame.append(char(sum & 0xFF)).append(char(0));
        // Sixteen bytes follow, far fewer than the declared length, so both readers must refuse
        // the frame.
        frame.append(QByteArray(16, 'z'));
        int l1, l2, kind, l3, offset;
        quint32 length;
        QVERIFY(KAVPublicTools::parseRpacHeader(frame, l1, l2, kind, l3, offset, length));
        QCOMPARE(length, 0xFFFFFFFFu);
        QElapsedTimer t;
        t.start();
        QVERIFY(!KAVPublicTools::checkRpac(frame));
        QByteArray copy = frame;
        QVERIFY(!KAVPublicTools::unpackRpac(copy));
        // The one-second limit shows the declared length is refused up front, not read or summed
        // byte by byte.
        QVERIFY(t.elapsed() < 1000);
    }
};

SORVANE_TEST_MAIN(TestRpac)
#include "tst_rpac.moc"
