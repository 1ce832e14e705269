// Download throughput: a 16 MiB firmware file from the fake download server, received by
// the program, against a plain Python reader of the same protocol taking the same file from
// the same fake in the same run (the bound).
//   tools/in-netns.sh tools/test-sandbox.sh build/tests/bench_download [repeats]
// Prints the program's ms (received and saved through QSaveFile), the reader's ms received
// and received and written, the ratio of throughputs (both saving) and the program's peak
// memory growth as a multiple of the file.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>

#include "app/LEDManager.h"
#include "support/BenchMemory.h"
#include "support/ManagerFixture.h"
#include "support/PeerProcess.h"
#include "support/TestSupport.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    if (!testsupport::inPrivateNetwork()) {
        fprintf(stderr, "SKIP: needs the private network (tools/in-netns.sh)\n");
        return 77;
    }
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int size = 16 << 20;

    const QString sandbox = qEnvironmentVariable("SORVANE_TEST_SANDBOX", QDir::tempPath());
    const QString served = sandbox + "/served/";
    QDir().mkpath(served + "Firmware");
    QByteArray image(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32 *>(image.data()), size / 4);
    image[size - 4] = 0x1d;
    image[size - 3] = 0x11;
    image[size - 2] = 0x23;
    {
        QFile f(served + "Firmware/1D.bin");
        f.open(QIODevice::WriteOnly);
        f.write(image);
    }
    {
        QFile f(served + "Firmware/Index.json");
        f.open(QIODevice::WriteOnly);
        f.write(R"([{"fileName": "1D.bin", "displayName": "1D", "ver": "v9.99"}])");
    }

    QSettings().clear();
    const QString key = QCryptographicHash::hash("bench key", QCryptographicHash::Md5).toHex();
    QSettings().setValue("DownloadServiceKey", key);
    QQmlEngine engine;
    auto m = std::make_unique<LEDManager>(qobject_cast<QApplication *>(qApp), &engine, 2);
    testsupport::PeerProcess fake;
    if (!fake.start("fakedownload.py", {"--key", key, "--root", served})) {
        fprintf(stderr, "the fake download server did not start\n");
        return 1;
    }
    const int port = fake.ready().value("port").toInt();
    QSettings().setValue("DownloadServer", QString("127.0.0.1:%1").arg(port));
    const QString target = QString::fromLocal8Bit(qgetenv("SORVANE_DATA_DIR")) + "/Download/Firmware/1D.bin";

    printf("%-4s %10s %10s %10s %8s %12s\n", "run", "program ms", "reader ms", "rd+save ms", "ratio",
           "peak growth");
    for (int run = 0; run < repeats; ++run) {
        QFile::remove(target);
        benchmemory::resetPeak();
        const long rssBefore = benchmemory::statusKb("VmRSS:");
        QElapsedTimer t;
        double programMs = -1;
        // the moment the file is saved, not the moment a poll notices it
        QMetaObject::Connection c = QObject::connect(m.get(), &LEDManager::dlStatusChanged,
                                                     [&](int, int status) {
            if (status == 100 && programMs < 0)
                programMs = t.nsecsElapsed() / 1e6;
        });
        t.start();
        m->dlStartConnect(2);
        const bool ok = testsupport::waitFor([&] { return programMs >= 0; }, 60000);
        QObject::disconnect(c);
        const long peak = benchmemory::statusKb("VmHWM:");
        if (!ok || QFileInfo(target).size() != size) {
            fprintf(stderr, "the program did not receive the file\n");
            return 1;
        }
        m->dlClose();

        QProcess reader;
        reader.start(QStringLiteral(SORVANE_PYTHON),
                     {QStringLiteral(SORVANE_PEERS_DIR "/download_reader.py"), QString::number(port),
                      key, "Firmware/1D.bin", sandbox + "/reader-copy.bin"});
        reader.waitForFinished(60000);
        const QJsonObject r = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        const double readerMs = r.value("ms").toDouble();
        const double readerSavedMs = r.value("saved_ms").toDouble();
        // throughput ratio = (size / programMs) / (size / readerSavedMs): both received and saved
        printf("%-4d %10.1f %10.1f %10.1f %7.0f%% %11.2fx\n", run + 1, programMs, readerMs,
               readerSavedMs, 100.0 * readerSavedMs / programMs,
               double(peak - rssBefore) * 1024.0 / size);
    }
    return 0;
}
