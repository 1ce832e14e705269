/*
 * Checks KAVNetworkSettings against hand-written hex. It builds the network-settings payload for a
 * controller's network module and decodes such payloads into texts. Each built payload starts AA
 * 55 AA 55 02 33 and ends 04. In between are items of a tag byte, a length byte and that many
 * bytes, such as 01 11 for the addresses and 02 06 for the server. The write rows cover automatic
 * and static addressing, the server and the two router texts. Other tests cover the 35-byte router
 * text limit, the MAC reset payload, and the decoder's item walk.
 */
#include "comm/KAVNetworkSettings.h"
#include "support/TestSupport.h"

#include <QtTest>

using testsupport::fromHex;
using testsupport::toHex;

// The network-settings items of a controller's network module, both ways. The GB2312
// bytes come from iconv, the rest from the item table.
class TestNetSettings : public QObject
{
    Q_OBJECT
private slots:
    void write_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("addresses"); // ip, mask, gateway, dns
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("router");
        QTest::addColumn<QStringList>("routerTexts");
        QTest::addColumn<QString>("items"); // between 02 33 and 04
        // Runs of FF fill items whose values are unset: 16 for the address bytes, 36 for a router
        // item.
        const QString ff16 = QString("FF ").repeated(16).trimmed();
        const QString ff36 = QString("FF ").repeated(36).trimmed();
        const QStringList statics{"192.168.1.20", "255.255.255.0", "192.168.1.1", ""};
        // Type 0: the type byte and all 16 address bytes are FF, and with no server the server
        // item is six FF bytes.
        QTest::newRow("automatic") << 0 << QStringList{"", "", "", ""} << "" << 0 << false << QStringList{}
                                   << "01 11 FF " + ff16 + " 02 06 FF FF FF FF FF FF";
        // The address item writes type 00, then mask FF FF FF 00, gateway C0 A8 01 01, ip C0 A8 01
        // 14, and DNS 00 00 00 00. That order differs from the column's. With no server the port
        // 36998 is not written.
        QTest::newRow("static, no DNS") << 1 << statics << "" << 36998 << false << QStringList{}
            << "01 11 00 FF FF FF 00 C0 A8 01 01 C0 A8 01 14 00 00 00 00 02 06 FF FF FF FF FF FF";
        QTest::newRow("static with DNS and server")
            << 1 << QStringList{"10.0.0.5", "255.0.0.0", "10.0.0.1", "8.8.4.4"} << "47.1.2.3" << 36998 << false
            << QStringList{}
            << "01 11 00 FF 00 00 00 0A 00 00 01 0A 00 00 05 08 08 04 04 02 06 2F 01 02 03 90 86";
        // A type other than 0 or 1 writes 00 and leaves all addresses FF, even though static
        // addresses were given.
        QTest::newRow("other type") << 2 << statics << "" << 0 << false << QStringList{}
                                    << "01 11 00 " + ff16 + " 02 06 FF FF FF FF FF FF";
        // Each router item is 36 bytes: a length byte, the GB2312 text and zero fill. Here that is
        // 1 + 6 + 29 for the first text and 1 + 2 + 33 for "ab".
        QTest::newRow("router, GB2312")
            << 0 << QStringList{"", "", "", ""} << "" << 0 << true << QStringList{"路由器", "ab"}
            << "01 11 FF " + ff16 + " 02 06 FF FF FF FF FF FF 70 24 06 C2 B7 D3 C9 C6 F7 "
                   + QString("00 ").repeated(29) + "71 24 02 61 62 " + QString("00 ").repeated(33).trimmed();
        // Empty router texts fill both 36-byte items with FF instead of a length and zeros.
        QTest::newRow("router unset") << 0 << QStringList{"", "", "", ""} << "" << 0 << true
                                      << QStringList{"", ""}
                                      << "01 11 FF " + ff16 + " 02 06 FF FF FF FF FF FF 70 24 " + ff36 + " 71 24 "
                                             + ff36;
    }
    void write()
    {
        QFETCH(int, type);
        QFETCH(QStringList, addresses);
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(bool, router);
        QFETCH(QStringList, routerTexts);
        QFETCH(QString, items);
        QByteArray out;
        // value() gives an empty string where a row lists no router texts.
        QVERIFY(KAVNetworkSettings::writeFrame(out, type, addresses.at(0), addresses.at(1), addresses.at(2),
                                               addresses.at(3), server, port, router, routerTexts.value(0),
                                               routerTexts.value(1)));
        // Compared as hex text so a failure shows readable bytes.
        QCOMPARE(toHex(out), toHex(fromHex("AA 55 AA 55 02 33 " + items + " 04")));
    }

    // 35 GB2312 bytes fit; 36 (here 18 two-byte characters) are refused, nothing is built.
    void routerTooLong()
    {
        // out starts non-empty so the refused call below can show that a refusal empties it.
        QByteArray out("x");
        const QString fits = QString("a").repeated(35);
        QVERIFY(KAVNetworkSettings::writeFrame(out, 0, {}, {}, {}, {}, {}, 0, true, fits, fits));
        // 18 two-byte characters make 36 GB2312 bytes, one over the limit.
        QVERIFY(!KAVNetworkSettings::writeFrame(out, 0, {}, {}, {}, {}, {}, 0, true, QString("中").repeated(18), "ab"));
        QVERIFY(out.isEmpty());
        // The second router text is limited too: 36 ASCII bytes are refused.
        QVERIFY(!KAVNetworkSettings::writeFrame(out, 0, {}, {}, {}, {}, {}, 0, true, "ab", QString("a").repeated(36)));
        // Outside direct mode the router items are not written, so nothing limits them.
        QVERIFY(KAVNetworkSettings::writeFrame(out, 0, {}, {}, {}, {}, {}, 0, false, QString("a").repeated(36)));
    }

    void reset()
    {
        // The six MAC bytes follow 02 25 in order.
        QCOMPARE(toHex(KAVNetworkSettings::resetPayload("00-1A-2B-3C-4D-5E")),
                 toHex(fromHex("AA 55 AA 55 02 25 00 1A 2B 3C 4D 5E 04")));
        // A MAC of five groups, or one with colons instead of dashes, gives an empty payload.
        QVERIFY(KAVNetworkSettings::resetPayload("00-1A-2B-3C-4D").isEmpty());
        QVERIFY(KAVNetworkSettings::resetPayload("00:1A:2B:3C:4D:5E").isEmpty());
    }

    void decode_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("texts");
        // Decodes to "type|mask|gateway|ip|dns"; a DNS of FF FF FF FF gives an empty field.
        const QString address = "01 11 00 FF FF FF 00 C0 A8 01 01 C0 A8 01 14 FF FF FF FF";
        const QString server = "02 06 2F 01 02 03 90 86";
        // The alias text stops at its 00 byte; the bytes after it within the item are ignored.
        const QString alias = "05 08 53 68 6F 70 00 FF 41 41";
        const QStringList three{"1|255.255.255.0|192.168.1.1|192.168.1.20|", "47.1.2.3|36998", "Shop"};
        // Both framings are accepted: F0 before 02 32, or 02 32 followed by a 00 byte.
        QTest::newRow("F0 framing") << "AA 55 AA 55 F0 02 32 " + address + " " + server + " " + alias + " 04" << three;
        QTest::newRow("02 32 framing") << "AA 55 AA 55 02 32 00 " + address + " " + server + " " + alias + " 04"
                                       << three;
        // Unset addresses give "0||||" and an unset server "|".
        QTest::newRow("automatic, server unset")
            << "AA 55 AA 55 F0 02 32 01 11 FF " + QString("FF ").repeated(16) + "02 06 FF FF FF FF FF FF 04"
            << QStringList{"0||||", "|"};
        // A payload framed with 02 33 after F0 decodes to nothing.
        QTest::newRow("other framing") << "AA 55 AA 55 F0 02 33 " + server + " 04" << QStringList{};
        // 05 40 declares 64 bytes but only 4 follow, so that item is dropped and the server item
        // before it is kept.
        QTest::newRow("item past the end") << "AA 55 AA 55 F0 02 32 " + server + " 05 40 41 42 43 04"
                                           << QStringList{"47.1.2.3|36998"};
        QTest::newRow("small items")
            << "AA 55 AA 55 F0 02 32 03 01 2A 06 03 02 01 00 07 05 6E 65 74 00 58 A3 03 49 44 00 9D 01 06 04"
            << QStringList{"42", "256", "net", "ID", "1"};
        // The second router item declares a 5-byte text but holds only 2 bytes, and decodes to an
        // empty text.
        QTest::newRow("router texts") << "AA 55 AA 55 F0 02 32 70 08 06 C2 B7 D3 C9 C6 F7 00 71 03 05 61 62 04"
                                      << QStringList{"路由器", ""};
        QTest::newRow("9E whole and short")
            << "AA 55 AA 55 F0 02 32 9E 0D 02 00 00 00 00 00 00 00 00 0A 00 00 07 9E 02 03 00 04"
            << QStringList{"2", "10.0.0.7", "3", ""};
        // An unknown tag yields an empty text and the walk goes on to the next item.
        QTest::newRow("unknown tag") << "AA 55 AA 55 F0 02 32 55 01 00 9D 01 01 04" << QStringList{"", "0"};
    }
    void decode()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, texts);
        QCOMPARE(KAVNetworkSettings::decode(fromHex(payload)), texts);
    }
};

SORVANE_TEST_MAIN(TestNetSettings)
#include "tst_netsettings.moc"
