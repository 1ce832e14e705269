#pragma once

#include <QLockFile>
#include <QString>

// One program per data folder: while it runs, the program holds a lock file in the folder
// it writes to. A second program on the same folder finds it held and ends before writing
// anything; the lock of a program that died (its process is gone) is taken over.
class KAVInstanceLock
{
public:
    // folder: the data folder, with or without a trailing "/".
    explicit KAVInstanceLock(const QString &folder);

    // True when this program holds the folder now.
    bool tryLock();
    // The lock file's path.
    QString path() const { return m_path; }

    static QString fileName();

private:
    QString m_path;
    QLockFile m_lock;
};
