#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>

// One program per data folder: while it runs, the program holds a lock file in the folder
// it writes to. Whether a lock file is held is asked of the lock itself (the native lock its
// holder keeps on it, as QLockFile keeps one), never guessed from its text: a lock file that
// no program holds (empty, unreadable, left by a process that is gone, or written on another
// computer) is taken over; one that a program holds ends the start.
//
// The folder is made when missing; the folders made for it are removed again at the end
// when the run left them empty, so a start that ends early leaves the disk as it was.
class KAVInstanceLock
{
public:
    enum class Result {
        Locked,      // this program holds the folder
        Running,     // a running program holds the lock
        NotAsked,    // a lock file whose holder cannot be asked here (see lockPid, lockHost, reason)
        NotWritable, // the folder cannot be written (see reason)
    };

    // folder: the data folder, with or without a trailing "/".
    explicit KAVInstanceLock(const QString &folder);
    // Lets the lock go (its file is removed) and removes the folders made for it that are
    // left empty.
    ~KAVInstanceLock();
    KAVInstanceLock(const KAVInstanceLock &) = delete;
    KAVInstanceLock &operator=(const KAVInstanceLock &) = delete;

    Result tryLock();
    bool isLocked() const;
    void unlock();

    // The lock file's path.
    QString path() const { return m_path; }
    // What the lock file found in the way said: its maker's process id and computer (empty
    // when it said nothing readable).
    QString lockPid() const { return m_lockPid; }
    QString lockHost() const { return m_lockHost; }
    // The system's reason for NotWritable and NotAsked.
    QString reason() const { return m_reason; }
    // What the operator is told for a result other than Locked (translated).
    QString message(Result result) const;

    static QString fileName();

    // How a lock file is asked whether a program holds it: flock(fd, operation) unless a
    // test puts something else here.
    using Ask = std::function<int(int fd, int operation)>;
    void setAsk(Ask ask) { m_ask = std::move(ask); }

private:
    enum class Step { Done, Again };
    bool makeFolder();
    void removeMadeFolders();
    bool hold(int fd, int *error, bool *taken);
    void readSays(int fd);
    Step replace(int stale, Result *result);

    QString m_folder;
    QString m_path;
    QStringList m_made; // innermost first
    QString m_lockPid;
    QString m_lockHost;
    QString m_reason;
    Ask m_ask;
    int m_fd = -1;
    QLockFile m_lock; // where no native lock can be asked for
};
