/*
 * Hands out queued numbers in order before asking the system generator; next, queue and reset
 * share one queue behind one mutex, so each queued number is taken once.
 */
#include "model/KAVRandom.h"

#include <QMutex>
#include <QRandomGenerator>

namespace {
QMutex &queueMutex()
{
    static QMutex mutex;
    return mutex;
}
QList<quint32> &queued()
{
    static QList<quint32> numbers;
    return numbers;
}
} // namespace

quint32 KAVRandom::next()
{
    {
        QMutexLocker lock(&queueMutex());
        if (!queued().isEmpty())
            return queued().takeFirst();
    }
    return QRandomGenerator::system()->generate();
}

void KAVRandom::queue(const QList<quint32> &numbers)
{
    QMutexLocker lock(&queueMutex());
    queued() << numbers;
}

void KAVRandom::reset()
{
    QMutexLocker lock(&queueMutex());
    queued().clear();
}
