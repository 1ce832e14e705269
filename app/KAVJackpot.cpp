/*
 * Fills the jackpot placeholder of a screen's caption items with the text an outside program
 * writes to a file. needsAmount and substitute both walk the screen through forEachCaption, so
 * they see the same items. readAmount runs the program and reads its file, and the caller passes
 * that text to substitute.
 */
#include "app/KAVJackpot.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"

namespace KAVJackpot {

namespace {
constexpr int kCaptionArea = 0;

// Calls f on each info of each rect whose type is kCaptionArea, across all programs of the screen.
// A null screen, program, rect or info is skipped, so f never gets null.
template <typename F>
void forEachCaption(const KAVScreen *screen, F f)
{
    if (!screen)
        return;
    for (KAVProgram *p : screen->programs) {
        if (!p)
            continue;
        for (KAVRect *r : p->rects)
            if (r && r->type() == kCaptionArea)
                for (KAVInfo *i : r->infos)
                    if (i)
                        f(i);
    }
}
} // namespace

QString placeholder()
{
    return QStringLiteral("@AMOUNT");
}

QString defaultProgram(const QString &appFolder)
{
#ifdef Q_OS_WIN
    return QDir(appFolder).filePath(QStringLiteral("Lotto.exe"));
#else
    return QDir(appFolder).filePath(QStringLiteral("Lotto"));
#endif
}

bool needsAmount(const KAVScreen *screen)
{
    bool found = false;
    // Once found is true, the || skips the remaining contains calls.
    forEachCaption(screen, [&](KAVInfo *i) { found = found || i->content().contains(placeholder()); });
    return found;
}

int substitute(KAVScreen *screen, const QString &amount)
{
    int changed = 0;
    forEachCaption(screen, [&](KAVInfo *i) {
        QString text = i->content();
        if (!text.contains(placeholder()))
            return;
        text.replace(placeholder(), amount);
        i->setContent(text);
        // Counts items, not placeholders: a caption holding "@AMOUNT" twice has both replaced and
        // is counted once.
        ++changed;
    });
    return changed;
}

bool readAmount(const QString &program, const QString &folder, int waitMs, QString *amount)
{
    QFile file(QDir(folder).filePath(QStringLiteral("JackPot.txt")));
    // an amount left by an earlier run must never pass for today's
    if (file.exists() && !file.remove())
        return false;
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("-o")});
    if (!process.waitForStarted(waitMs))
        return false;
    // waitForFinished also returns false for a process that ended before the call, so the state
    // check keeps such a run from being taken for a timeout.
    const bool finished = process.waitForFinished(waitMs) || process.state() == QProcess::NotRunning;
    if (finished) {
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return false;
    } else {
        // On timeout no exit code is checked, and the file is still read if the program wrote it.
        // Starting, finishing and killing may each wait up to waitMs.
        process.kill();
        process.waitForFinished(waitMs);
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *amount = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace KAVJackpot
