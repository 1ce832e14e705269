#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

// A bound and the countdown the window shows of it: expired() comes at the deadline and
// never before it, and secondChanged() each time the whole seconds left (rounded up)
// change while it runs. Controllers' exchanges and the cloud's requests count down with it.
class KAVCountdown : public QObject
{
    Q_OBJECT
public:
    explicit KAVCountdown(QObject *parent = nullptr);

    // Runs out ms from now.
    void start(qint64 ms);
    // Runs out at deadline; a deadline that never passes runs without a bound (and counts
    // nothing down) until the next start.
    void start(QDeadlineTimer deadline);
    void stop();

    bool running() const { return m_running; }
    bool bounded() const { return m_running && !m_deadline.isForever(); }
    QDeadlineTimer deadline() const { return m_deadline; }
    // Milliseconds left (0 when stopped or past; -1 while unbounded).
    qint64 remainingMs() const;
    // The whole seconds left, rounded up, as the window shows them.
    int secondsLeft() const;

signals:
    void secondChanged();
    void expired();

private:
    void wake();
    void schedule();

    QDeadlineTimer m_deadline;
    QTimer m_timer;
    bool m_running = false;
    int m_shown = -1;
};
