#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

// Work done away from the window's thread, one piece after the other on a thread of the
// queue's own: each piece's result is handed back on the queue's thread, in the order the
// pieces were queued. Reading pictures chosen by the operator and drawing previews of large
// pictures each go through one.
class KAVWorkQueue : public QObject
{
    Q_OBJECT
public:
    explicit KAVWorkQueue(QObject *parent = nullptr);
    // Work not started is dropped; work under way ends, and its result is not handed back.
    ~KAVWorkQueue() override;

    // Runs work on the queue's thread; done gets its result on this object's thread, after
    // the results of all work queued before.
    template <typename Result>
    void queue(std::function<Result()> work, std::function<void(Result)> done)
    {
        queueTask([work, done] {
            Result result = work();
            return std::function<void()>([done, result] { done(result); });
        });
    }
    // Work queued whose result has not been handed back.
    int pending() const { return m_pending; }
    // Waits for all work queued, then hands back the results (tests, and a project that is
    // about to change under the work).
    void finishAll();

signals:
    void pendingChanged();

private:
    // task runs on the queue's thread and answers what is to be done on this object's thread.
    void queueTask(std::function<std::function<void()>()> task);

    QThreadPool m_pool;
    int m_pending = 0;
};
