#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "editors/DocumentHandler.h"
#include "model/KAVInfo.h"
#include "model/KAVRect.h"
#include "render/LEDImageDrawer.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// Rich text from a project, a controller or the cloud names images, style sheets and
// backgrounds; none of them is ever opened. A device, a pipe, a huge file, a relative or
// absolute path to a real picture and a loopback address each go through the area drawer,
// the preview and the editor's text area: each returns at once, reads nothing, draws nothing.

namespace {

const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");

QString stored(const QString &html)
{
    return QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

qint64 peakResident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Every way an HTML text names an outside resource for a document to load.
QStringList htmlNaming(const QString &source)
{
    return {
        QStringLiteral("<p>a<img src=\"%1\">b</p>").arg(source),
        QStringLiteral("<p><img src=\"%1\" width=\"8\" height=\"8\"></p>").arg(source),
        QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                       "<body><p>a</p></body></html>")
            .arg(source),
        QStringLiteral("<html><head><style>@import url(\"%1\");</style></head><body>a</body></html>").arg(source),
        QStringLiteral("<body background=\"%1\"><p>a</p></body>").arg(source),
        QStringLiteral("<table><tr><td background=\"%1\">a</td></tr></table>").arg(source),
        QStringLiteral("<table background=\"%1\"><tr><td>a</td></tr></table>").arg(source),
        QStringLiteral("<p style=\"background-image:url(%1)\">a</p>").arg(source),
    };
}

bool hasGreen(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if ((argb.pixel(x, y) & 0xffffff) == 0x00ff00) // the picture's colour
                return true;
    return false;
}

bool hasImage(QTextDocument *doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return true;
    return doc->toHtml().contains(QLatin1String("background="));
}

} // namespace

class TestRichTextSources : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_fifo;
    QTcpServer m_server;
    int m_connections = 0;
    // Whoever opens the pipe for reading is seen (and let go with an end of file).
    std::thread m_watch;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_readers{0};
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_manager;

    struct Reading
    {
        int readers;
        int connections;
        qint64 peak;
        QElapsedTimer clock;
    };
    Reading start()
    {
        Reading r{m_readers.load(), m_connections, peakResident(), {}};
        r.clock.start();
        return r;
    }
    // Nothing was opened, no one connected, no memory was taken, no time was spent.
    void verifyNothingRead(const Reading &r)
    {
        QVERIFY2(r.clock.elapsed() < 2000, qPrintable(QString("%1 ms").arg(r.clock.elapsed())));
        QTest::qWait(50); // a connection on its way arrives
        QCOMPARE(m_readers.load(), r.readers);
        QCOMPARE(m_connections, r.connections);
        QVERIFY2(peakResident() - r.peak < 200 << 20, "a large file was read");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path()); // for the relative path
        QImage green(8, 8, QImage::Format_ARGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(m_dir.filePath("pic.png")));
        m_fifo = m_dir.filePath("pipe");
        QCOMPARE(mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
        QFile huge(m_dir.filePath("huge.png"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(1) << 30)); // sparse: takes no room on the disk
        huge.close();
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++m_connections;
                s->deleteLater();
            }
        });
        const QByteArray fifo = QFile::encodeName(m_fifo);
        m_watch = std::thread([this, fifo] {
            while (!m_stop) {
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++m_readers;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        m_manager = testsupport::freshManager(&m_engine);
    }
    void cleanupTestCase()
    {
        m_stop = true;
        m_watch.join();
        m_manager.reset();
    }

    void sources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("device") << "/dev/zero";
        QTest::newRow("pipe") << m_fifo;
        QTest::newRow("huge file") << m_dir.filePath("huge.png");
        QTest::newRow("relative path") << "pic.png";
        QTest::newRow("absolute path") << m_dir.filePath("pic.png");
        QTest::newRow("file URL") << QUrl::fromLocalFile(m_dir.filePath("pic.png")).toString();
        QTest::newRow("loopback URL") << QString("http://127.0.0.1:%1/pic.png").arg(m_server.serverPort());
    }

    // The area drawer, for sending and for the preview (the document of an item).
    void drawer_data() { sources_data(); }
    void drawer()
    {
        QFETCH(QString, source);
        for (const QString &html : htmlNaming(source)) {
            KAVInfo item(KAVInfo::RichText, 2);
            item.setContent(stored(html));
            for (bool send : {true, false}) {
                const Reading r = start();
                LEDImageDrawer drawer(send);
                QImage out;
                QVERIFY(drawer.drawArea(QRect(0, 0, 64, 32), &item, kNoBackground, QStringLiteral("0-0-0"),
                                        QStringLiteral("0-0-0"), 64, 32, &out));
                verifyNothingRead(r);
                QVERIFY2(!hasGreen(out), qPrintable(html));
            }
        }
    }

    // The editor's preview picture.
    void preview_data() { sources_data(); }
    void preview()
    {
        QFETCH(QString, source);
        KAVRect *area = m_manager->currentRect();
        area->setType(KAVInfo::RichText);
        area->geometry = QRect(0, 0, 64, 32);
        area->clearInfos();
        area->infos << new KAVInfo(KAVInfo::RichText, 2, area);
        m_manager->setShowRectIndex(m_manager->rectIndex());
        for (const QString &html : htmlNaming(source)) {
            const Reading r = start();
            const QString path = m_manager->printRichText(stored(html));
            verifyNothingRead(r);
            QVERIFY(!path.isEmpty());
            QVERIFY2(!hasGreen(QImage(path)), qPrintable(html));
            QFile::remove(path);
        }
    }

    // The editor's text area (a document that loads what it is given) gets the text
    // through its document handler.
    void editor_data() { sources_data(); }
    void editor()
    {
        QFETCH(QString, source);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick 2.15\nTextEdit { width: 64; textFormat: TextEdit.RichText }", QUrl());
        std::unique_ptr<QObject> edit(component.create());
        QVERIFY2(edit, qPrintable(component.errorString()));
        DocumentHandler handler;
        handler.setDocument(edit->property("textDocument").value<QQuickTextDocument *>());
        QVERIFY(handler.textDocument());
        for (const QString &html : htmlNaming(source)) {
            const Reading r = start();
            edit->setProperty("text", handler.safeHtml(html));
            handler.textDocument()->size(); // laid out: every image asked for
            QCoreApplication::processEvents();
            verifyNothingRead(r);
            QVERIFY2(!hasImage(handler.textDocument()), qPrintable(html));
            QVERIFY(!edit->property("text").toString().contains(source));
        }
    }
};

SORVANE_NETWORK_TEST_MAIN(TestRichTextSources)
#include "tst_richtextsources.moc"
