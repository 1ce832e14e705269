/*
 * Builds screen play data either on the calling thread or as queued thread-pool jobs. gen clones
 * the screen and starts a job that first waits on the previous job's future, so jobs finish in
 * request order. runJob then builds the image through GenerateRun under m_runLock and posts the
 * image and the completion signals back to the generator's thread. m_jobsLock guards the job list
 * and the phase timings, and setImage hands the replaced image to BigBuffer for reuse. The rest
 * are static helpers: a doubled copy for double-sided screens, pin weights, and the linked byte
 * layout of the record tree.
 */
#include "generate/GenerateData.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "generate/BigBuffer.h"
#include "generate/GenerateRun.h"
#include "model/KAVInfo.h"
#include "model/KAVLace.h"
#include "model/KAVProgram.h"
#include "model/KAVPublicTools.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenJson.h"

GenerateData::GenerateData(QObject *parent) : QObject(parent) {}

GenerateData::~GenerateData()
{
    waitForJobs();
}

// Loops until the list is empty, each time taking the oldest unfinished future and waiting on it
// before checking again, because the job may have queued more work in the meantime.
void GenerateData::waitForJobs()
{
    for (;;) {
        QFuture<void> job;
        {
            QMutexLocker lock(&m_jobsLock);
            // Only finished futures at the front are pruned; a finished one behind an unfinished
            // one stays until the front finishes.
            while (!m_jobs.isEmpty() && m_jobs.first().isFinished())
                m_jobs.removeFirst();
            if (m_jobs.isEmpty())
                return;
            job = m_jobs.first();
        }
        // Waits with m_jobsLock released, because runJob takes that lock to store its timings and
        // would otherwise never finish.
        job.waitForFinished();
    }
}

void GenerateData::releaseBuffers()
{
    data = QByteArray();
    // Kept rooms are dropped too, so memory held for a next run is let go along with the current
    // image.
    BigBuffer::releaseKept();
}

GenerateData::PhaseTimes GenerateData::lastTimes() const
{
    QMutexLocker lock(&m_jobsLock);
    return m_times;
}

void GenerateData::gen(KAVScreen *screen, QByteArray additionalData)
{
    // A null screen queues nothing and emits nothing.
    if (!screen)
        return;
    // The copy is taken here, in the screen's thread; the run never sees the original.
    KAVScreen *clone = screen->clone();
    QMutexLocker lock(&m_jobsLock);
    while (!m_jobs.isEmpty() && m_jobs.first().isFinished())
        m_jobs.removeFirst();
    // Jobs run in the order they were asked for: each waits for the one before it.
    const QFuture<void> before = m_jobs.isEmpty() ? QFuture<void>() : m_jobs.last();
    // Capturing this relies on the destructor's waitForJobs keeping the generator alive until
    // every job has ended.
    QFuture<void> job = QtConcurrent::run(QThreadPool::globalInstance(), [this, clone,
                                                                           additionalData, before] {
        QFuture<void> previous = before;
        previous.waitForFinished();
        runJob(clone, additionalData);
    });
    m_jobs.append(job);
}

void GenerateData::setImage(const QByteArray &bytes)
{
    BigBuffer::keep(data);
    data = bytes;
}

void GenerateData::runJob(KAVScreen *clone, QByteArray additionalData)
{
    // The same lock as generate, so a queued job and a direct generate never build at the same
    // time.
    QMutexLocker run(&m_runLock);
    bool cut = false;
    QByteArray bytes;
    {
        // The GenerateRun is scoped so it is destroyed before the result is posted; only bytes and
        // cut leave the block.
        GenerateRun job(this, clone, additionalData, false);
        bytes = job.build();
        cut = job.cut;
        QMutexLocker lock(&m_jobsLock);
        m_times = job.times;
    }
    // Image and completion reach the generator's thread together, so a slot on genComplete
    // reads the image of its own run even while the next run works.
    QMetaObject::invokeMethod(
        this,
        [this, bytes, cut] {
            // setImage runs on the generator's thread, so data is only replaced there, never on
            // the pool thread.
            setImage(bytes);
            if (cut)
                emit errorOccurred(tr("dataCut"));
            emit genComplete(true);
        },
        Qt::QueuedConnection);
}

bool GenerateData::generate(KAVScreen *screen, QByteArray additionalData, bool emitProgress,
                            bool emitComplete)
{
    // A null screen clears data and still reports completion when asked, then returns true like a
    // real run.
    KAVScreen *clone = screen ? screen->clone() : nullptr;
    bool cut = false;
    if (!clone) {
        data.clear();
    } else {
        // One run at a time: a queued job's run shares this generator's state.
        QMutexLocker run(&m_runLock);
        GenerateRun job(this, clone, additionalData, emitProgress);
        setImage(job.build());
        cut = job.cut;
        QMutexLocker lock(&m_jobsLock);
        m_times = job.times;
    }
    if (cut)
        emit errorOccurred(tr("dataCut"));
    if (emitComplete)
        emit genComplete(true);
    return true;
}

QByteArray GenerateData::forSending(KAVScreen *screen, const QByteArray &additionalData, const QString &phoneKey,
                                    const Warn &warn, const Progress &progress)
{
    // This local generator lives on the calling thread, so its signals are delivered directly and
    // warn hears any cut before forSending returns.
    GenerateData generator;
    generator.setPhoneKey(phoneKey);
    QObject::connect(&generator, &GenerateData::errorOccurred, [&warn](const QString &text) {
        if (warn)
            warn(text);
    });
    if (progress)
        QObject::connect(&generator, &GenerateData::progress, progress);
    // Progress is emitted only when a callback was given; completion is never emitted because
    // nothing listens for it.
    generator.generate(screen, additionalData, bool(progress), false);
    QByteArray image;
    // Swapping leaves the local generator's data empty, so the image is neither copied nor kept
    // for reuse when the generator is destroyed.
    image.swap(generator.data);
    // A one-off generation (a direct send, a drive export) has no next run to keep rooms for.
    BigBuffer::releaseKept();
    BigBuffer::returnFreedMemory();
    return image;
}

KAVScreen *GenerateData::prepareScreen(KAVScreen *screen)
{
    // Screens without the double-sided flag, and null, come back unchanged and must not be freed
    // by the caller.
    if (!screen || !screen->smsp())
        return screen;
    const int h = screen->height();
    KAVScreen *copy = screen->clone();
    copy->clearPrograms();
    // Each area becomes two: a shifted down by h, and b mirrored about the middle line. For h 32
    // and an area at top 4 with height 8, a gets top 36, while b's bottom is set to 28, which
    // gives it top 21.
    copy->setHeight(2 * h);
    for (const KAVProgram *source : screen->programs) {
        auto *program = new KAVProgram(copy);
        program->setParaString(source->paraString());
        program->Selected = source->Selected;
        program->LayoutIndex = source->LayoutIndex;
        program->name = source->name;
        for (int s = 0; s < source->maxRectCount(); ++s) {
            const KAVRect *area = source->rect(s);
            if (!area)
                continue;
            const QString para = area->paraString();
            const int top = area->geometry.top();
            auto *a = new KAVRect(area->geometry.width(), area->geometry.height());
            auto *b = new KAVRect(area->geometry.width(), area->geometry.height());
            a->setParaString(para);
            b->setParaString(para);
            a->geometry.moveTop(top + h);
            b->geometry.moveBottom(h - top);
            for (const KAVInfo *info : area->infos) {
                for (KAVRect *target : {a, b}) {
                    // Every info is recreated from its type and parameter string for each of the
                    // two areas, so neither copy shares items with the source.
                    auto *item = new KAVInfo(info->type(), 0);
                    item->setParaString(info->paraString(false), false);
                    target->infos.append(item);
                }
            }
            // Slots past the eighth take nothing.
            if (program->addRect(a) < 0)
                delete a;
            if (program->addRect(b) < 0)
                delete b;
        }
        copy->programs.append(program);
    }
    return copy;
}

int GenerateData::laceHeight(const QString &lacePara)
{
    return KAVLace::height(lacePara);
}

QStringList GenerateData::pinWeights(const QString &pins)
{
    // An empty pin list gives the four default weights 8, 4, 2, 1.
    if (pins.isEmpty())
        return {QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")};
    QStringList out;
    for (const QString &entry : pins.split(QLatin1Char(','))) {
        const int dot = entry.indexOf(QLatin1Char('.'));
        // "S1.3" gives n 3 and weight "8". An entry without a dot, or with an unreadable number,
        // gives n 0 and weight "1". Any n outside 0..62 gives "0".
        const int n = dot < 0 ? 0 : entry.mid(dot + 1).toInt();
        out << QString::number(n >= 0 && n < 63 ? (qint64(1) << n) : 0);
    }
    return out;
}

QJsonObject GenerateData::screenToJson(KAVScreen *screen)
{
    return KAVScreenJson::screenToJson(screen);
}

QByteArray GenerateData::recordTree(const QVector<CountRec> &blocks, int start)
{
    QByteArray out;
    auto put = [&out](qint64 value, int width) {
        KAVPublicTools::appendBigEndian(out, int(value), width);
    };
    // A link is start plus the current length minus one. With start 100 and 20 bytes written, the
    // link stored is 119.
    auto here = [&out, start] { return start + int(out.size()) - 1; };
    QVector<const RecordGroup *> records;
    for (const CountRec &block : blocks)
        for (const RecordGroup &group : block.groups)
            records.append(&group);
    // Header: a 4-byte 1, a 2-byte group count, a 2-byte 0, then each group's kind, followed by a
    // zeroed table of one 4-byte link per group.
    put(1, 4);
    put(records.size(), 2);
    put(0, 2);
    for (const RecordGroup *r : records)
        put(r->kind, 2);
    const int recordLinks = int(out.size());
    out.append(QByteArray(4 * records.size(), '\0'));
    for (int i = 0; i < records.size(); ++i) {
        // Each group's link slot is filled just before the group's own bytes are appended, so the
        // link points at it.
        KAVPublicTools::writeBigEndian(out, recordLinks + 4 * i, here(), 4);
        const RecordGroup *r = records.at(i);
        put(r->kind, 2);
        put(r->records.size(), 2);
        // Eight zero bytes follow the group's kind and record count, then the record numbers and a
        // zeroed table of record links.
        out.append(QByteArray(8, '\0'));
        for (const PairRec &field : r->records)
            put(field.number, 2);
        const int fieldLinks = int(out.size());
        out.append(QByteArray(4 * r->records.size(), '\0'));
        for (int f = 0; f < r->records.size(); ++f) {
            KAVPublicTools::writeBigEndian(out, fieldLinks + 4 * f, here(), 4);
            // The entries are copied so that dropInvalid leaves the blocks untouched. The counts
            // are written after dropping, so they match the entries that follow.
            QVector<IndexTextRec> shorts = r->records.at(f).shortEntries;
            QVector<TypedTextRec> longs = r->records.at(f).longEntries;
            RecordTemplate::dropInvalid(shorts);
            RecordTemplate::dropInvalid(longs);
            put(shorts.size(), 2);
            for (const IndexTextRec &s : shorts)
                out.append(RecordTemplate::shortRecordBytes(s.id, s.text));
            put(longs.size(), 2);
            const int longLinks = int(out.size());
            out.append(QByteArray(4 * longs.size(), '\0'));
            for (int l = 0; l < longs.size(); ++l) {
                KAVPublicTools::writeBigEndian(out, longLinks + 4 * l, here(), 4);
                out.append(RecordTemplate::longRecordBytes(longs.at(l).first, longs.at(l).second,
                                                           longs.at(l).text));
            }
        }
    }
    return out;
}
