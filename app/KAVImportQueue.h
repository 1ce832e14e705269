#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

// Pictures that take long to decode are read here, away from the window's thread, one after
// the other on a thread of the queue's own: their results come back in the order the pictures
// were chosen, and a small picture chosen after a large one waits its turn.
class KAVImportQueue : public QObject
{
    Q_OBJECT
public:
    explicit KAVImportQueue(QObject *parent = nullptr);
    ~KAVImportQueue() override;

    // Runs work on the queue's thread; done gets its result on this object's thread, after
    // the results of all work queued before.
    void queue(std::function<int()> work, std::function<void(int)> done);
    // Work queued whose result has not been handed in.
    int pending() const { return m_pending; }
    // Waits for all work queued, then hands in the results (tests).
    void finishAll();

signals:
    void pendingChanged();

private:
    QThreadPool m_pool;
    int m_pending = 0;
};
