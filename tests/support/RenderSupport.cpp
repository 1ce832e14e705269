/*
 * Shared helpers for render tests: built-in font registration, a one-shot Pillow peer, and scope
 * guards that fix the clock and queue random numbers. A last helper draws one area's frames and
 * arranges them as the generator would. The guards set global state when constructed and reset it
 * when they go out of scope.
 */
#include "support/RenderSupport.h"

#include <QFontDatabase>
#include <QProcess>

#include "app/KAVFontList.h"
#include "generate/FrameArrangement.h"
#include "model/KAVInfo.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "render/LEDImageDrawer.h"
#include "model/KAVClock.h"
#include "model/KAVRandom.h"

namespace testsupport {

const QStringList &registerBuiltInFonts()
{
    // The fonts are registered once per process; later calls return the same list.
    static const QStringList families = [] {
        QStringList list;
        for (const QString &file : KAVFontList::builtInFiles()) {
            const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + file);
            // A font that fails to load is skipped, and only a file's first family is listed.
            const QStringList f = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (!f.isEmpty())
                list << f.first();
        }
        return list;
    }();
    return families;
}

QByteArray runPillowPeer(const QString &script, const QStringList &args, const QByteArray &input,
                         bool *ok)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(SORVANE_PEERS_DIR) + QLatin1Char('/') + script} + args);
    bool good = p.waitForStarted(10000);
    if (good) {
        p.write(input);
        p.closeWriteChannel();
        // Success needs a start within 10 s, an exit within 240 s, and a normal exit with code 0.
        good = p.waitForFinished(240000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    if (!good)
        qWarning("peer %s failed: %s", qPrintable(script), p.readAllStandardError().constData());
    if (ok)
        *ok = good;
    // Standard output is returned even when the run failed.
    return p.readAllStandardOutput();
}

FixedClock::FixedClock(const QDateTime &moment) { KAVClock::setFixed(moment); }
FixedClock::~FixedClock() { KAVClock::reset(); }
void FixedClock::set(const QDateTime &moment) { KAVClock::setFixed(moment); }

QueuedRandom::QueuedRandom(const QList<quint32> &numbers)
{
    // Resetting first keeps numbers queued earlier from coming before these.
    KAVRandom::reset();
    KAVRandom::queue(numbers);
}
QueuedRandom::~QueuedRandom() { KAVRandom::reset(); }

QImage drawnAreaFrames(KAVScreen *screen, KAVRect *area, KAVInfo *item, int mode, const KAVScreen *drawnOn)
{
    if (!drawnOn)
        drawnOn = screen;
    LEDImageDrawer drawer(true, nullptr);
    drawer.colourType = screen->colorCount();
    // A grey level of 7 gives 8 levels.
    drawer.greyLevels = screen->grayLevel() + 1;
    drawer.screenHeight = screen->height();
    QImage frames;
    drawer.drawArea(area->geometry, item, area->bkPara + QStringLiteral("-K)H(V-") + area->xczPara,
                    area->lacePara, QString(), drawnOn->width(), drawnOn->height(), &frames);
    frames = frames.convertToFormat(QImage::Format_ARGB32);
    // A GIF item always uses effect 25; other items map their type, show style and mode.
    const int effect = item->isGif() ? 25
                                     : FrameArrangement::remapEffect(item->type(), item->showStyle(), mode);
    FrameArrangement::arrangeFrameImage(frames, effect, drawer.contentHeight(), mode);
    return frames;
}

} // namespace testsupport
