/*
 * Checks decoded play-data frames against an expected picture and asks the Python play-data peer
 * to decode images. On the main thread, askPlayDataPeer sends each command as one JSON line to a
 * single long-lived reader process and reads back a length-prefixed answer; on other threads it
 * starts the peer once per call through runPeer. A reader that fails to answer is stopped, and the
 * next command starts a fresh one. The shared reader is deleted when the application object goes.
 * readPlayData writes the image to a temporary file and asks for its summary.
 */
#include "support/PeerFrames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include "support/TestSupport.h"

namespace testsupport {

QString compareFrames(const QJsonArray &decoded, const QImage &expected, int channels, int grey)
{
    // The mask keeps the top grey bits of each 8-bit channel: grey 3 gives 0xFF << 5 = 0x1FE0,
    // masked to 0xE0, while grey 8 keeps all of 0xFF.
    const int mask = (0xFF << (8 - grey)) & 0xFF;
    int y0 = 0;
    // Frames stack top to bottom in expected, so y0 is the first picture row of the current frame.
    for (const QJsonValue &frame : decoded) {
        const QJsonArray rows = frame.toArray();
        for (int y = 0; y < rows.size(); ++y) {
            const QJsonArray row = rows.at(y).toArray();
            if (row.size() != expected.width())
                return QStringLiteral("row of %1 pixels, expected %2").arg(row.size()).arg(expected.width());
            for (int x = 0; x < row.size(); ++x) {
                const QJsonArray px = row.at(x).toArray();
                const QRgb e = expected.pixel(x, y0 + y);
                // Channels the screen lacks are expected as 0: with one channel, only red is
                // compared against the picture.
                const int want[3] = {qRed(e) & mask, channels > 1 ? qGreen(e) & mask : 0,
                                     channels > 2 ? qBlue(e) & mask : 0};
                for (int c = 0; c < 3; ++c)
                    if (px.at(c).toInt() != want[c])
                        return QStringLiteral("pixel %1,%2 channel %3: %4, expected %5")
                            .arg(x).arg(y0 + y).arg(c).arg(px.at(c).toInt()).arg(want[c]);
            }
        }
        y0 += rows.size();
    }
    // Equal widths alone do not pass; the frames' rows must add up to the picture's height.
    if (y0 != expected.height())
        return QStringLiteral("%1 rows decoded, %2 expected").arg(y0).arg(expected.height());
    return QString();
}

namespace {

// The play-data reader stays up for the whole test program ("playdata.py serve"): starting
// the interpreter for every image cost more than reading the image.
class PlayDataReader
{
public:
    ~PlayDataReader() { stop(); }

    // The reader's answer to one command, or an empty object when it could not be asked.
    QJsonObject ask(const QJsonObject &order)
    {
        // The reader starts lazily on the first command, and again after a failed one.
        if (!running() && !start())
            return QJsonObject();
        // Compact JSON keeps the order on one line, and the newline ends it.
        m_process->write(QJsonDocument(order).toJson(QJsonDocument::Compact) + '\n');
        QByteArray body;
        if (answer(&body))
            return QJsonDocument::fromJson(body).object();
        // dead or silent: the next command starts a fresh one
        qWarning("peer playdata.py serve gave no answer: %s", m_process->readAllStandardError().constData());
        stop();
        return QJsonObject();
    }

private:
    bool running() const { return m_process && m_process->state() == QProcess::Running; }

    bool start()
    {
        stop();
        m_process = new QProcess;
        m_process->start(QStringLiteral(SORVANE_PYTHON),
                         {QStringLiteral(SORVANE_PEERS_DIR "/playdata.py"), QStringLiteral("serve")});
        if (m_process->waitForStarted(10000))
            return true;
        qWarning("peer playdata.py serve did not start");
        stop();
        return false;
    }

    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->closeWriteChannel(); // the reader ends at the end of its input
            // After 10 s without an exit, the process is killed.
            if (!m_process->waitForFinished(10000)) {
                m_process->kill();
                m_process->waitForFinished(10000);
            }
        }
        delete m_process;
        m_process = nullptr;
    }

    // "<length>\n<body>", waiting as long as one run of the peer may take.
    bool answer(QByteArray *body)
    {
        QElapsedTimer t;
        t.start();
        // All waits share one budget of kPeerRunMs counted from the start of the answer, not one
        // budget per read. The lambda gives up at once when the process has gone.
        const auto more = [&] {
            const qint64 left = kPeerRunMs - t.elapsed();
            return left > 0 && running() && m_process->waitForReadyRead(int(left));
        };
        while (!m_process->canReadLine())
            if (!more())
                return false;
        bool ok = false;
        // The header line is a decimal byte count, for example "12" followed by 12 body bytes; a
        // non-number or a negative count is refused.
        const qint64 length = m_process->readLine().trimmed().toLongLong(&ok);
        if (!ok || length < 0)
            return false;
        body->clear();
        while (body->size() < length) {
            if (!m_process->bytesAvailable() && !more())
                return false;
            // It never reads beyond length, so any bytes after this answer stay for the next one.
            body->append(m_process->read(length - body->size()));
        }
        return true;
    }

    static constexpr qint64 kPeerRunMs = 240000;
    QProcess *m_process = nullptr;
};

PlayDataReader *g_reader = nullptr;

// The shared reader, or none off the main thread (a QProcess belongs to one thread).
PlayDataReader *reader()
{
    // There is also no reader before a QCoreApplication exists.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    if (!g_reader) {
        g_reader = new PlayDataReader;
        // Deletes the reader, and so stops its process, when the application object is destroyed.
        qAddPostRoutine([] {
            delete g_reader;
            g_reader = nullptr;
        });
    }
    return g_reader;
}

} // namespace

QJsonValue askPlayDataPeer(const QStringList &argv, const QJsonObject &input, bool *ok)
{
    bool good = false;
    QJsonValue result;
    if (PlayDataReader *r = reader()) {
        const QJsonObject answer = r->ask({{QStringLiteral("argv"), QJsonArray::fromStringList(argv)},
                                           {QStringLiteral("input"), input}});
        good = answer.value(QStringLiteral("ok")).toBool();
        result = answer.value(QStringLiteral("result"));
        if (!good && answer.contains(QStringLiteral("error")))
            qWarning("peer playdata.py failed: %s", qPrintable(answer.value(QStringLiteral("error")).toString()));
    } else {
        // An empty input sends nothing on standard input.
        const QByteArray out = runPeer(QStringLiteral("playdata.py"), argv,
                                       input.isEmpty() ? QByteArray() : QJsonDocument(input).toJson(), &good);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
        good = good && error.error == QJsonParseError::NoError;
        // The result is the top-level array or object, whichever the peer printed.
        result = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    if (ok)
        *ok = good;
    return good ? result : QJsonValue();
}

QJsonObject readPlayData(const QByteArray &image, const QStringList &extra, bool *ok)
{
    bool read = false;
    QJsonValue summary;
    // The directory and the image file in it are removed when this function returns.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("image.bin")));
    // Only a fully written image is sent; otherwise the result stays empty and *ok is false.
    if (dir.isValid() && f.open(QIODevice::WriteOnly) && f.write(image) == image.size()) {
        f.close();
        summary = askPlayDataPeer(QStringList{QStringLiteral("read"), f.fileName()} + extra, QJsonObject(), &read);
        read = read && summary.isObject();
    }
    if (ok)
        *ok = read;
    return read ? summary.toObject() : QJsonObject();
}

} // namespace testsupport
