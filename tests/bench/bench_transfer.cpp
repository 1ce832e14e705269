// Transfer throughput: the program's transfer paths against a minimal blocking sender that
// speaks the same exchange, both against one fake controller process on loopback
// addresses of a private network namespace.
//   tools/in-netns.sh tools/test-sandbox.sh build/tests/bench_transfer [repeats] [mode]
// Prints one row per mode and image size: the median rates of the reference sender and of
// the program, the median of the ratio program / reference over the repeats, its spread
// (the 95 % confidence interval of that median, distribution-free, as a ± percentage),
// the number of repeats and the program's peak memory growth as a multiple of the image.
// Each repeat times the reference and the program back to back (in turn first), so a burst
// of load hits both alike; the rows take turns repeat by repeat. "repeats" is the least
// number per row (9 by default); a row whose spread is still above BENCH_SPREAD (0.10)
// gets more, up to BENCH_MAX_REPEATS (100), while BENCH_MINUTES (30) last. The first
// BENCH_WARMUP (1) repeats of a row are run but not counted. BENCH_RAW prints every
// repeat's times. A mode name (or its beginning, e.g. "direct pull") runs only the
// matching modes. The cloud mode uploads a firmware image through the fake cloud server;
// its reference is a client of its own, logged in to the same fake, sending the same
// request.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "support/BenchMemory.h"
#include "support/FakeCloud.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

namespace {

// --- the reference sender: plain blocking sockets ------------------------------------------

int dialTo(const char *ip, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool sendAll(int fd, const char *p, qint64 n)
{
    while (n > 0) {
        const ssize_t k = ::send(fd, p, size_t(n), MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= k;
    }
    return true;
}

// A run of pieces fills whole segments; its end leaves at once (as the program sends them).
void cork(int fd, int on)
{
    ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
}

QByteArray recvSome(int fd, int max = 256)
{
    QByteArray b(max, 0);
    const ssize_t k = ::recv(fd, b.data(), size_t(max), 0);
    return k > 0 ? b.left(int(k)) : QByteArray();
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    for (int k = 0; k < 4; ++k)
        b[k] = char(v >> (24 - 8 * k));
    return b;
}

// An rpac header written out by hand: mark, 01 81, type, three names, length, 16-bit
// data sum, header sum, flag.
quint32 byteSum(const char *data, qint64 n)
{
    quint32 sum = 0;
    for (qint64 i = 0; i < n; ++i)
        sum += quint8(data[i]);
    return sum;
}

QByteArray rpacHeadOf(qint64 n, quint32 sum, quint8 type, quint8 flag, const QByteArray &name2,
                      const QByteArray &name1)
{
    QByteArray h("rpac\x01\x81", 6);
    h.append(char(type));
    h.append(char(name1.size())).append(name1);
    h.append(char(name2.size())).append(name2);
    h.append(char(0));
    h.append(be32(quint32(n)));
    h.append(char((sum >> 8) & 0xFF)).append(char(sum & 0xFF));
    quint32 hs = 0;
    for (int i = 4; i < h.size(); ++i)
        hs += quint8(h.at(i));
    h.append(char(hs & 0xFF));
    h.append(char(flag));
    return h;
}

QByteArray rpacHead(const char *data, qint64 n, quint8 type, quint8 flag, const QByteArray &name2,
                    const QByteArray &name1 = QByteArray())
{
    return rpacHeadOf(n, byteSum(data, n), type, flag, name2, name1);
}

// Reads rpac frames until one whose payload starts with want (other frames, such as a
// client's heartbeats, are passed over); the payload found goes to *got.
bool awaitPayload(int fd, const QByteArray &want, QByteArray *got = nullptr)
{
    QByteArray buf;
    for (;;) {
        const QByteArray more = recvSome(fd, 4096);
        if (more.isEmpty())
            return false;
        buf += more;
        for (;;) {
            const int at = buf.indexOf("rpac");
            if (at < 0 || buf.size() < at + 10)
                break;
            int pos = at + 7;
            bool whole = true;
            for (int k = 0; k < 3 && whole; ++k) {
                if (pos >= buf.size())
                    whole = false;
                else
                    pos += 1 + quint8(buf.at(pos));
            }
            if (!whole || buf.size() < pos + 8)
                break;
            quint32 len = 0;
            for (int k = 0; k < 4; ++k)
                len = (len << 8) | quint8(buf.at(pos + k));
            if (buf.size() < pos + 8 + int(len))
                break;
            const QByteArray payload = buf.mid(pos + 8, int(len));
            buf.remove(0, pos + 8 + int(len));
            if (got ? payload.startsWith(want) : payload == want) {
                if (got)
                    *got = payload;
                return true;
            }
        }
    }
}

QByteArray upgradeHeader(const QByteArray &file)
{
    return QByteArray::fromHex("AA55AA55000070E100000000") + file.left(4);
}

bool boundDirectPush(const QByteArray &file)
{
    const int fd = dialTo("192.168.47.1", 25622);
    if (fd < 0)
        return false;
    const QByteArray h = upgradeHeader(file);
    bool ok = sendAll(fd, h.constData(), h.size()) && recvSome(fd) == QByteArray(1, char(0xE1));
    cork(fd, 1);
    for (qint64 at = 4; ok && at < file.size(); at += 1024)
        ok = sendAll(fd, file.constData() + at, std::min<qint64>(1024, file.size() - at));
    cork(fd, 0);
    ok = ok && recvSome(fd) == QByteArray(1, char(0x88));
    ::close(fd);
    return ok;
}

bool boundDirectPull(const QByteArray &file)
{
    const int fd = dialTo("192.168.47.1", 25622);
    if (fd < 0)
        return false;
    const QByteArray h = upgradeHeader(file);
    bool ok = sendAll(fd, h.constData(), h.size());
    QByteArray r = recvSome(fd);
    while (ok && r.size() == 15) {
        quint32 offset = 0, length = 0;
        for (int k = 0; k < 4; ++k) {
            offset = (offset << 8) | quint8(r.at(6 + k));
            length = (length << 8) | quint8(r.at(10 + k));
        }
        cork(fd, 1);
        for (qint64 at = offset; ok && at < qint64(offset) + length; at += 1024)
            ok = sendAll(fd, file.constData() + at, std::min<qint64>(1024, qint64(offset) + length - at));
        cork(fd, 0);
        r = recvSome(fd);
    }
    ::close(fd);
    return ok && r == QByteArray(1, char(0x88));
}

bool boundLan(const QByteArray &file)
{
    const int fd = dialTo("127.0.0.5", 36990);
    if (fd < 0)
        return false;
    const QByteArray h = upgradeHeader(file);
    const QByteArray f = rpacHead(h.constData(), h.size(), 1, 4, "BLAN") + h;
    bool ok = sendAll(fd, f.constData(), f.size()) && awaitPayload(fd, QByteArray(1, char(0xE1)));
    const QByteArray head = rpacHead(file.constData() + 4, file.size() - 4, 1, 5, "BLAN");
    ok = ok && sendAll(fd, head.constData(), head.size()) && sendAll(fd, file.constData() + 4, file.size() - 4)
         && awaitPayload(fd, QByteArray(1, char(0x88)));
    ::close(fd);
    return ok;
}

// The reference server: the card in client mode connects to it once.
int g_refListener = -1, g_refClient = -1;

bool boundServer(const QByteArray &file)
{
    if (g_refClient < 0)
        return false;
    const QByteArray h = upgradeHeader(file);
    const QByteArray f = rpacHead(h.constData(), h.size(), 1, 4, "BREF") + h;
    bool ok = sendAll(g_refClient, f.constData(), f.size()) && awaitPayload(g_refClient, QByteArray(1, char(0xE1)));
    const QByteArray head = rpacHead(file.constData() + 4, file.size() - 4, 1, 5, "BREF");
    return ok && sendAll(g_refClient, head.constData(), head.size())
           && sendAll(g_refClient, file.constData() + 4, file.size() - 4)
           && awaitPayload(g_refClient, QByteArray(1, char(0x88)));
}

// The reference cloud client: one connection to the fake cloud, logged in once, that sends
// an upgrade upload as one request (request head, the device number, name, description,
// data) inside an rpac envelope naming its own id and the server (0).
int g_cloudFd = -1;
QByteArray g_cloudId;

bool cloudConnect(quint16 port, const QByteArray &code, const QByteArray &password)
{
    g_cloudFd = dialTo("127.0.0.1", port);
    if (g_cloudFd < 0)
        return false;
    const QByteArray digest = QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
    const QByteArray login = QByteArray("\x00\x00", 2) + char(code.size()) + char(digest.size()) + code + digest;
    const QByteArray frame = rpacHead(login.constData(), login.size(), 0, 4, QByteArray(4, 0), QByteArray(4, 0)) + login;
    QByteArray answer;
    if (!sendAll(g_cloudFd, frame.constData(), frame.size())
        || !awaitPayload(g_cloudFd, QByteArray("\x00\x00", 2), &answer) || answer.size() != 7 || answer.at(2) != 1)
        return false;
    g_cloudId = answer.mid(3, 4);
    return true;
}

bool boundCloud(const QByteArray &file, quint32 device)
{
    if (g_cloudFd < 0)
        return false;
    const qint64 n = file.size() - 4;
    const char *data = file.constData() + 4;
    const QByteArray name("Upgrade");
    const QByteArray description = QByteArray::number(quint8(data[n - 4])) + '|'
                                   + QByteArray::number(quint8(data[n - 3])) + '|'
                                   + QByteArray::number(quint8(data[n - 2]));
    QByteArray head("\x00\x0f\x01\x00\x01\x00\x00", 7); // upload, type 1, one device, no JSON
    head += char(name.size() >> 8);
    head += char(name.size());
    head += char(description.size());
    head += be32(quint32(n));
    head += be32(device);
    head += name + description;
    // the envelope's data sum covers the whole request: head and data
    const QByteArray envelope = rpacHeadOf(head.size() + n, byteSum(head.constData(), head.size()) + byteSum(data, n),
                                           0, 4, QByteArray(4, 0), g_cloudId);
    QByteArray answer;
    return sendAll(g_cloudFd, envelope.constData(), envelope.size()) && sendAll(g_cloudFd, head.constData(), head.size())
           && sendAll(g_cloudFd, data, n) && awaitPayload(g_cloudFd, QByteArray("\x00\x0f", 2), &answer)
           && answer == QByteArray("\x00\x0f\x01", 3);
}

// CRC-32 (reflected, polynomial EDB88320), as the fake cloud's digest of an upload.
quint32 crc32Of(const QByteArray &data)
{
    static const std::vector<quint32> table = [] {
        std::vector<quint32> t(256);
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : data)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

double rawLoopback(qint64 bytes)
{
    const int l = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(l, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(l, 1);
    socklen_t len = sizeof a;
    ::getsockname(l, reinterpret_cast<sockaddr *>(&a), &len);
    std::thread reader([l] {
        const int c = ::accept(l, nullptr, nullptr);
        QByteArray b(65536, 0);
        while (::recv(c, b.data(), size_t(b.size()), 0) > 0) {
        }
        ::close(c);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    const QByteArray chunk(65536, 'x');
    QElapsedTimer t;
    t.start();
    for (qint64 sent = 0; sent < bytes; sent += chunk.size())
        sendAll(fd, chunk.constData(), chunk.size());
    ::shutdown(fd, SHUT_WR);
    reader.join();
    const double ms = t.nsecsElapsed() / 1e6;
    ::close(fd);
    ::close(l);
    return bytes / 1048576.0 / (ms / 1000.0);
}

// The median of the values and how far the 95 % confidence interval of that median reaches
// from it, relative to it. The interval runs from the j-th smallest to the j-th largest
// value, j the largest rank for which fewer than j values lie below the median with a
// probability of at most 2.5 % (binomial, one half): it holds whatever the distribution.
struct MedianSpread
{
    double median = 0;
    double spread = 1e9;
};

MedianSpread medianSpread(std::vector<double> v)
{
    MedianSpread out;
    const int n = int(v.size());
    if (n == 0)
        return out;
    std::sort(v.begin(), v.end());
    out.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    // P(X <= k) for X ~ Bin(n, 1/2), k = 0, 1, …
    double term = std::pow(0.5, n), below = 0;
    int j = 0;
    for (int k = 0; k < n; ++k) {
        below += term;
        if (below > 0.025)
            break;
        j = k + 1;
        term = term * (n - k) / (k + 1);
    }
    if (j < 1 || out.median <= 0)
        return out; // too few values to bound the median
    out.spread = std::max(out.median - v[j - 1], v[n - j] - out.median) / out.median;
    return out;
}

// --- the fake and the program ----------------------------------------------------------------

QProcess g_fake;

QJsonObject ask(const QJsonObject &request)
{
    g_fake.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    g_fake.waitForBytesWritten(5000);
    while (!g_fake.canReadLine() && g_fake.waitForReadyRead(5000)) {
    }
    return QJsonDocument::fromJson(g_fake.readLine()).object();
}

QByteArray firmwareFile(int imageSize)
{
    QByteArray f = be32(quint32(imageSize));
    f.resize(4 + imageSize);
    for (int i = 4; i < f.size(); ++i)
        f[i] = char((i * 31 + 7) & 0xFF);
    // for the fake cards' model: every upgrade reads the controller's model first
    if (f.size() >= 8)
        f[f.size() - 4] = char(0x25);
    return f;
}

struct Run
{
    double ms = -1;
    long growthKb = 0;
};

// Times one program run from start() to the first signal done() accepts.
Run timeProgram(LEDManager *m, const std::function<void()> &start, const QString &num, const QString &want)
{
    QEventLoop loop;
    bool finished = false;
    QString last;
    auto check = [&](const QString &text) {
        last = text;
        if (text == want) {
            finished = true;
            loop.quit();
        } else if (text != QCoreApplication::translate("LEDManager", "Sending...")
                   && text != QCoreApplication::translate("LEDManager", "Uploading") && !text.contains('/')) {
            finished = true; // some other end: reported below
            loop.quit();
        }
    };
    auto c1 = QObject::connect(m, &LEDManager::commandResult, [&](uchar, QString t) { check(t); });
    auto c2 = QObject::connect(m, &LEDManager::sendByNetStateChanged, [&](QString n, QString t, int) {
        if (n == num)
            check(t);
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const long before = benchmemory::statusKb("VmRSS:");
    benchmemory::resetPeak();
    QElapsedTimer t;
    t.start();
    start();
    if (!finished)
        loop.exec();
    Run r;
    r.ms = t.nsecsElapsed() / 1e6;
    r.growthKb = benchmemory::statusKb("VmHWM:") - before;
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    if (last != want) {
        fprintf(stderr, "program ended with \"%s\"\n", qPrintable(last));
        r.ms = -1;
    }
    return r;
}

bool runIp(const QStringList &args)
{
    QProcess p;
    p.start("ip", args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    QString why;
    if (!testsupport::inPrivateNetwork(&why)) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // the direct controller's network is on this namespace's loopback
    if (!runIp({"addr", "add", "192.168.47.1/24", "dev", "lo"})) {
        fprintf(stderr, "cannot put 192.168.47.1 on the loopback\n");
        return 1;
    }
    // the reference server for the card in client mode
    g_refListener = ::socket(AF_INET, SOCK_STREAM, 0);
    {
        int one = 1;
        ::setsockopt(g_refListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(37998);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(g_refListener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(g_refListener, 1);
    }
    // The cards log transfer data by size and checksum: an image in hexadecimal would cost
    // the fake more time than the transfer it times.
    const QJsonObject scenario = QJsonDocument::fromJson(R"({"prefaultMiB": 96, "cards": [
        {"address": "127.0.0.5", "number": "BLAN", "statusInterval": 1000, "dataLog": "digest"},
        {"address": "127.0.0.6", "number": "BCLI", "server": "127.0.0.1:36998", "heartbeatSeconds": 1000,
         "statusInterval": 1000, "memorySize": 64, "dataLog": "digest"},
        {"address": "127.0.0.7", "number": "BREF", "server": "127.0.0.1:37998", "heartbeatSeconds": 1000,
         "statusInterval": 1000, "dataLog": "digest"},
        {"address": "192.168.47.1", "number": "BDIR", "encrypted": false, "statusInterval": 1000,
         "dataLog": "digest"}]})").object();
    g_fake.setProgram(QStringLiteral(SORVANE_PYTHON));
    g_fake.setArguments({QStringLiteral(SORVANE_PEERS_DIR "/fakecard/fakecard.py"), "--scenario",
                         QString::fromUtf8(QJsonDocument(scenario).toJson(QJsonDocument::Compact))});
    g_fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The fakes receive frames of megabytes. With the allocator's defaults they hand that
    // memory back to the system and fault it in again for the next frame, and a page's
    // first touch is dear on this machine (a virtual one: 8 MiB touched afresh took
    // 230-400 ms, touched again 0.6 ms). Whether a frame lands on fresh pages then decides
    // its time more than anything the sender does, at random, on the reference and the
    // program alike. So the fakes keep their memory (one arena for all their threads, no
    // trimming, no separate mappings) and touch 96 MiB once at their start.
    QProcessEnvironment fakeEnv = QProcessEnvironment::systemEnvironment();
    fakeEnv.insert("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=4294967295:"
                                     "glibc.malloc.arena_max=1");
    g_fake.setProcessEnvironment(fakeEnv);
    g_fake.start();
    while (!g_fake.canReadLine() && g_fake.waitForReadyRead(10000)) {
    }
    const QByteArray ready = g_fake.readLine();
    if (!ready.contains("\"ready\": true")) {
        fprintf(stderr, "the fake did not start: %s\n", ready.constData());
        return 1;
    }
    g_refClient = ::accept(g_refListener, nullptr, nullptr);

    // The cloud: the fake server on loopback with one account and one device; the program
    // and the reference client each keep a connection of their own to it.
    const quint32 cloudDevice = 101;
    const QString cloudCode = QStringLiteral("bench"), cloudPassword = QStringLiteral("pw");
    testsupport::FakeCloud cloud;
    {
        qputenv("GLIBC_TUNABLES", fakeEnv.value("GLIBC_TUNABLES").toLatin1());
        QString error;
        const bool started = cloud.start(
            QJsonObject{{"accounts", QJsonArray{QJsonObject{{"code", cloudCode}, {"password", cloudPassword}, {"id", 4660}}}},
                        {"devices", QJsonArray{QJsonObject{{"number", int(cloudDevice)}, {"text2", "101"}}}},
                        {"dataLog", "digest"}, {"prefaultMiB", 96}},
            &error);
        qunsetenv("GLIBC_TUNABLES");
        if (!started || !cloudConnect(quint16(cloud.port()), cloudCode.toUtf8(), cloudPassword.toUtf8())) {
            fprintf(stderr, "the fake cloud did not start or take the reference's login: %s\n", qPrintable(error));
            return 1;
        }
    }

    QQmlEngine engine;
    auto m = testsupport::freshManager(&engine);
    m->controllerList().ensure("BLAN")->ip = QHostAddress("127.0.0.5");
    QTemporaryDir dir;

    const QString upgraded = QCoreApplication::translate("LEDManager", "UpgradeSuccess");
    const QString uploaded = QCoreApplication::translate("LEDManager", "UploadSuccess");
    struct Mode
    {
        const char *name;
        int communication;
        int pull;
        std::function<bool(const QByteArray &)> bound;
        std::function<Run(const QByteArray &, const QString &)> program;
    };
    LEDManager *mp = m.get();
    const QList<Mode> modes = {
        {"direct push", 0, 0, boundDirectPush,
         [&](const QByteArray &f, const QString &) {
             return timeProgram(mp, [&] { mp->setTransferImage(f); mp->transferDirect(0, 1); }, QString(), upgraded);
         }},
        {"direct pull 8 KiB", 0, 8192, boundDirectPull,
         [&](const QByteArray &f, const QString &) {
             return timeProgram(mp, [&] { mp->setTransferImage(f); mp->transferDirect(0, 1); }, QString(), upgraded);
         }},
        {"direct pull 64 KiB", 0, 65536, boundDirectPull,
         [&](const QByteArray &f, const QString &) {
             return timeProgram(mp, [&] { mp->setTransferImage(f); mp->transferDirect(0, 1); }, QString(), upgraded);
         }},
        {"LAN", 1, 0, boundLan,
         [&](const QByteArray &f, const QString &) {
             return timeProgram(mp, [&] {
                 mp->setTransferImage(f);
                 mp->transferToHost(QHostAddress("127.0.0.5"), "key_upgrade", "BLAN", 1);
             }, "BLAN", upgraded);
         }},
        {"TCP server", 2, 0, boundServer,
         [&](const QByteArray &, const QString &path) {
             return timeProgram(mp, [&] {
                 mp->setClientNum("BCLI");
                 mp->upgradeController(path, 1);
             }, "BCLI", upgraded);
         }},
        {"cloud", 3, 0, [&](const QByteArray &f) { return boundCloud(f, cloudDevice); },
         [&](const QByteArray &, const QString &path) {
             const QString device = QString::number(cloudDevice);
             return timeProgram(mp, [&] {
                 mp->setClientNum(device);
                 mp->cloud_Upload(device, path, 1);
             }, device, uploaded);
         }},
    };
    // What the fake cloud took from the last upload: all of the image, unchanged.
    auto cloudTookWhole = [&](const QByteArray &file) {
        const QJsonArray got = cloud.ask({{"op", "uploads"}}).value("uploads").toArray();
        const QByteArray data = file.mid(4);
        const QString crc = QStringLiteral("%1").arg(crc32Of(data), 8, 16, QLatin1Char('0')).toUpper();
        return got.size() == 1 && got.at(0)["bytes"].toInt() == data.size() && got.at(0)["crc32"].toString() == crc;
    };

    printf("raw loopback, one stream: %.0f MB/s\n", rawLoopback(256ll << 20));
    struct Row
    {
        const Mode *mode;
        int mib;
        QByteArray file;
        QString path;
        std::vector<double> boundMs, programMs, ratios;
        long growth = 0;
        int warm = 0;
    };
    std::vector<Row> rows;
    for (const Mode &mode : modes) {
        if (!QString::fromLatin1(mode.name).startsWith(only))
            continue;
        for (int mib : {1, 4, 8}) {
            Row row{&mode, mib, firmwareFile(mib * 1048576 - 4), dir.filePath(QStringLiteral("fw%1.bin").arg(mib))};
            QFile out(row.path);
            out.open(QIODevice::WriteOnly);
            out.write(row.file);
            out.close();
            rows.push_back(std::move(row));
        }
    }
    auto envOr = [](const char *name, double fallback) {
        bool ok = false;
        const double v = qEnvironmentVariable(name).toDouble(&ok);
        return ok && v > 0 ? v : fallback;
    };
    const double target = envOr("BENCH_SPREAD", 0.10);
    const int most = std::max(repeats, int(envOr("BENCH_MAX_REPEATS", 100)));
    const qint64 budgetMs = qint64(envOr("BENCH_MINUTES", 30) * 60000);
    // The first transfers of a row pay for what later ones find ready (pages of the
    // buffers, the fake's memory, the connection's windows): they are run, not counted.
    const int warmup = qEnvironmentVariableIsSet("BENCH_WARMUP") ? qEnvironmentVariableIntValue("BENCH_WARMUP") : 1;
    auto needsMore = [&](const Row &row) {
        const int n = int(row.ratios.size());
        return n < repeats || (n < most && medianSpread(row.ratios).spread > target);
    };
    QElapsedTimer budget;
    budget.start();
    // Repeat by repeat through the modes, the sizes of a mode taking turns: a stretch in
    // which this shared machine runs slower falls on one repeat of many rows, not on every
    // repeat of one row, and within a repeat on the reference and the program alike.
    for (int turn = 0;; ++turn) {
        bool any = false;
        for (const Mode &mode : modes) {
            std::vector<Row *> due;
            for (Row &row : rows)
                if (row.mode == &mode && needsMore(row))
                    due.push_back(&row);
            if (due.empty())
                continue;
            any = true;
            ask({{"op", "set"}, {"card", 3}, {"values", QJsonObject{{"pullSize", mode.pull}}}});
            if (m->communicationMode() != mode.communication)
                m->setCommunicationMode(mode.communication);
            if (mode.communication == 2) {
                // the card's connection to the reference server may have idled out: a fresh one
                ::close(g_refClient);
                g_refClient = ::accept(g_refListener, nullptr, nullptr);
                QElapsedTimer w;
                w.start();
                while (!m->tcpServer().loggedIn().contains("BCLI") && w.elapsed() < 10000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            if (mode.communication == 3 && m->cloudStatus() != 2
                && !testsupport::cloudLogin(m.get(), cloud, cloudCode, cloudPassword)) {
                fprintf(stderr, "cloud: the program did not log in\n");
                return 1;
            }
            for (Row *row : due) {
                // A repeat of a small image moves several back to back (8 MiB in all), so that
                // a millisecond of the machine's jitter weighs on it no more than on a large one.
                const int batch = std::max(1, 8 / row->mib);
                double boundSum = 0, programSum = 0;
                for (int k = 0; k < batch; ++k) {
                    double boundMs = -1;
                    Run r;
                    const bool viaCloud = mode.communication == 3;
                    auto bound = [&] {
                        ask({{"op", "clear"}});
                        if (viaCloud)
                            cloud.clear();
                        QElapsedTimer t;
                        t.start();
                        const bool sent = mode.bound(row->file);
                        const double ms = t.nsecsElapsed() / 1e6;
                        if (sent && (!viaCloud || cloudTookWhole(row->file)))
                            boundMs = ms;
                    };
                    auto program = [&] {
                        ask({{"op", "clear"}});
                        if (viaCloud)
                            cloud.clear();
                        m->setTransferImage(QByteArray());
                        r = mode.program(row->file, row->path);
                        if (viaCloud && r.ms >= 0 && !cloudTookWhole(row->file)) {
                            fprintf(stderr, "cloud: the fake did not take the whole image\n");
                            r.ms = -1;
                        }
                    };
                    // in turn first, so that neither side always follows the other's traffic
                    if ((turn + k) % 2 == 0) {
                        bound();
                        program();
                    } else {
                        program();
                        bound();
                    }
                    if (boundMs < 0) {
                        fprintf(stderr, "%s: the reference sender failed\n", mode.name);
                        return 1;
                    }
                    if (r.ms < 0) {
                        fprintf(stderr, "%s, %d MiB: the program failed\n", mode.name, row->mib);
                        return 1;
                    }
                    boundSum += boundMs;
                    programSum += r.ms;
                    // the first run's growth is the honest peak: later ones find the memory mapped
                    row->growth = std::max(row->growth, r.growthKb);
                }
                if (row->warm < warmup) {
                    ++row->warm;
                    continue;
                }
                row->boundMs.push_back(boundSum / batch);
                row->programMs.push_back(programSum / batch);
                row->ratios.push_back(boundSum / programSum);
            }
        }
        if (!any)
            break;
        if (budget.elapsed() > budgetMs) {
            fprintf(stderr, "time budget spent: rows may have fewer repeats than their spread asks\n");
            break;
        }
    }
    printf("%-20s %5s %10s %10s %9s %8s %4s %14s\n", "mode", "MiB", "bound MB/s", "prog MB/s", "med ratio",
           "spread", "n", "peak growth");
    for (Row &row : rows) {
        const double mb = row.file.size() / 1048576.0;
        const MedianSpread ratio = medianSpread(row.ratios);
        const double boundRate = mb / (medianSpread(row.boundMs).median / 1000);
        const double programRate = mb / (medianSpread(row.programMs).median / 1000);
        printf("%-20s %5d %10.1f %10.1f %9.2f %7.1f%% %4d %8.2f image\n", row.mode->name, row.mib, boundRate,
               programRate, ratio.median, ratio.spread * 100, int(row.ratios.size()), row.growth / 1024.0 / mb);
    }
    // BENCH_RAW: every repeat's times, in the order they were taken, and each side's own spread
    if (qEnvironmentVariableIsSet("BENCH_RAW")) {
        for (const Row &row : rows) {
            printf("%s %d MiB: reference %.1f%%, program %.1f%% spread of their medians\n", row.mode->name, row.mib,
                   medianSpread(row.boundMs).spread * 100, medianSpread(row.programMs).spread * 100);
            for (size_t i = 0; i < row.ratios.size(); ++i)
                printf("  %3zu %9.2f %9.2f %6.3f\n", i, row.boundMs[i], row.programMs[i], row.ratios[i]);
        }
    }
    ask({{"op", "quit"}});
    g_fake.waitForFinished(3000);
    m.reset();
    return 0;
}
