#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One program per data folder: while it runs, the program holds a lock file in the folder
// it writes to. Whether a lock file is held is asked of the lock itself (the native lock its
// holder keeps on it, as QLockFile keeps one), never guessed from its text: a lock file that
// no program holds (empty, unreadable, left by a process that is gone, or written on another
// computer) is taken over; one that a process holds ends the start.
//
// The file is held and written before it takes its name, so that whoever finds the name
// finds it held (or left by a holder that ended): two starts at once never both hold it.
//
// The folder is made when missing; the folders made for it are removed again at the end
// when the run left them empty, so a start that ends early leaves the disk as it was.
class KAVInstanceLock
{
public:
    enum class Result {
        Locked,      // this program holds the folder
        Running,     // this program, running, holds the lock
        Held,        // another process holds the lock (see holderPid, holderName)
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
    bool isLocked() const { return m_fd >= 0; }
    void unlock();

    // The lock file's path, and the folder it locks.
    QString path() const { return m_path; }
    QString folder() const { return m_folder; }
    // What the lock file found in the way said: its maker's process id and computer (empty
    // when it said nothing readable).
    QString lockPid() const { return m_lockPid; }
    QString lockHost() const { return m_lockHost; }
    // The process that holds the lock found in the way, as the system's table of locks names
    // it, and the name of the program it runs (empty when the table does not say).
    QString holderPid() const { return m_holderPid; }
    QString holderName() const { return m_holderName; }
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
    bool makeFolder();
    void removeMadeFolders();
    bool hold(int fd, int *error);
    void readSays(int fd);
    Result publish(const QByteArray &held);
    Result heldBy(int fd);

    QString m_folder;
    QString m_path;
    QStringList m_made; // innermost first
    QString m_lockPid;
    QString m_lockHost;
    QString m_holderPid;
    QString m_holderName;
    QString m_reason;
    Ask m_ask;
    int m_fd = -1;
};
