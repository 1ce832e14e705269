#include "app/KAVInstanceLock.h"

#include <QDir>

QString KAVInstanceLock::fileName()
{
    return QStringLiteral("sorvane.lock");
}

KAVInstanceLock::KAVInstanceLock(const QString &folder)
    : m_path(QDir(folder).filePath(fileName())), m_lock(m_path)
{
    // A lock is never taken over for its age, only when the process that wrote it is gone:
    // a program may run for days.
    m_lock.setStaleLockTime(0);
}

bool KAVInstanceLock::tryLock()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
}
