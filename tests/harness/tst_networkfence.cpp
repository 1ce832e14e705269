#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "support/TestSupport.h"

// Proves that tests run fenced: only loopback exists, anything else fails at once.
class TestNetworkFence : public QObject
{
    Q_OBJECT
private slots:
    void onlyLoopbackExists()
    {
        // "sv" names are allowed so that veth links the tests make, such as svfa and svfb, pass.
        for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
            QVERIFY2(i.flags().testFlag(QNetworkInterface::IsLoopBack) || i.name().startsWith("sv"),
                     qPrintable(i.name()));
    }

    void outsideAddressFailsAtOnce()
    {
        // TEST-NET-1 is never routed anywhere; in the fence there is no route at all.
        QTcpSocket s;
        QElapsedTimer t;
        t.start();
        s.connectToHost(QHostAddress("192.0.2.1"), 36990);
        QVERIFY(!s.waitForConnected(2000));
        // The limit is below the 2000 ms wait, so a connect that times out fails the test.
        QVERIFY2(t.elapsed() < 1500, "the connection attempt should fail at once, not time out");
        QCOMPARE(s.error(), QAbstractSocket::NetworkError);
    }

    void loopbackWorks()
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port.
        QVERIFY(server.listen(QHostAddress("127.0.0.2"), 0));
        QTcpSocket c;
        c.connectToHost(server.serverAddress(), server.serverPort());
        QVERIFY(c.waitForConnected(2000));
        QVERIFY(server.waitForNewConnection(2000));
    }

    void vethPairCarriesBroadcast()
    {
        QString error;
        if (!testsupport::makeVethPair("svfa", "10.250.0.1/24", "svfb", "10.250.0.2/24", &error))
            QSKIP(qPrintable("veth links cannot be made here: " + error));
        QUdpSocket rx;
        QVERIFY(rx.bind(QHostAddress::AnyIPv4, 36997, QUdpSocket::ShareAddress));
        QUdpSocket tx;
        QVERIFY(tx.bind(QHostAddress("10.250.0.1"), 0));
        QCOMPARE(tx.writeDatagram("ping", QHostAddress("10.250.0.255"), 36997), qint64(4));
        QVERIFY(rx.waitForReadyRead(2000));
        QCOMPARE(rx.receiveDatagram().data(), QByteArray("ping"));
        // Removing one end of the pair is enough; it runs only when every check above passed.
        testsupport::removeLink("svfa");
    }
};

SORVANE_NETWORK_TEST_MAIN(TestNetworkFence)
#include "tst_networkfence.moc"
