/*
 * Saves the project in the background once changes settle. Each sign of a change, through
 * noteChange or eventFilter, restarts a single-shot timer capped by the time since the first
 * pending change. When the timer fires, saveNow builds the text and compares its SHA-1 with the
 * last saved digest. It writes only when they differ and reports the first of a run of failures.
 */
#include "app/KAVAutosave.h"

#include <QCryptographicHash>
#include <QEvent>

#include <algorithm>

namespace {
QByteArray digestOf(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1);
}
} // namespace

KAVAutosave::KAVAutosave(Text text, Write write, int quietMs, int latestMs, QObject *parent)
    : QObject(parent), m_text(std::move(text)), m_write(std::move(write)), m_quietMs(quietMs),
      m_latestMs(latestMs)
{
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, [this] { saveNow(); });
}

void KAVAutosave::noteChange()
{
    if (m_stopped)
        return;
    // The first-change clock restarts only when no check is pending, so it times the whole burst.
    if (!m_quiet.isActive())
        m_firstChange.start();
    // Each sign moves the check on, but never past the latest time after the first one.
    const qint64 left = std::max<qint64>(0, m_latestMs - m_firstChange.elapsed());
    m_quiet.start(int(std::min<qint64>(m_quietMs, left)));
}

void KAVAutosave::noteSaved(const QByteArray &text)
{
    noteSavedDigest(digestOf(text));
}

void KAVAutosave::noteSavedDigest(const QByteArray &digest)
{
    m_savedDigest = digest;
    m_failing = false;
}

void KAVAutosave::noteFailureSaid()
{
    m_failing = true;
}

bool KAVAutosave::saveNow()
{
    // A direct call cancels the pending check, so the timer does not run a second one.
    m_quiet.stop();
    if (m_stopped)
        return true;
    const QByteArray text = m_text();
    const QByteArray digest = digestOf(text);
    if (digest == m_savedDigest)
        return true;
    // The saved digest stays unchanged, so the next check tries the write again.
    if (!m_write(text)) {
        // Tried again at the next sign of a change; said once.
        if (!m_failing) {
            m_failing = true;
            emit failed();
        }
        return false;
    }
    noteSavedDigest(digest);
    return true;
}

void KAVAutosave::stop()
{
    m_stopped = true;
    m_quiet.stop();
}

bool KAVAutosave::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::TouchEnd:
    case QEvent::Drop:
    case QEvent::InputMethod:
        noteChange();
        break;
    default:
        break;
    }
    // Events are only watched and never consumed.
    return QObject::eventFilter(watched, event);
}
