/*
 * Uses Linux mount namespaces to place a small tmpfs, or a read-only bind mount, over a folder so
 * that only this process and its children see it. Each mount function first unshares its mount
 * namespace and then makes existing mounts private. It returns false as soon as any step fails.
 */
#include "support/SmallDisk.h"

#include <QByteArray>

#include <sched.h>
#include <sys/mount.h>

namespace testsupport {

bool mountSmallDisk(const QString &folder, int kib)
{
    // The new namespace keeps its mounts to itself, so nothing outside the test sees them.
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // Making every mount private keeps the new mounts from propagating back to the parent
    // namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    return mount("sorvane-small-disk", folder.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
}

bool mountReadOnly(const QString &folder)
{
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray path = folder.toLocal8Bit();
    // A bind mount takes no read-only flag when it is made, so a second remount applies MS_RDONLY.
    return mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
           && mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

void unmountSmallDisk(const QString &folder)
{
    // A lazy detach, so open files inside do not block the unmount. Its result is ignored.
    umount2(folder.toLocal8Bit().constData(), MNT_DETACH);
}

} // namespace testsupport
