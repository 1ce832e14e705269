#pragma once

#include <QString>

namespace testsupport {

// Puts a file system of kib KiB over folder, seen by this test program only (a mount
// namespace of its own), so that writes into it run out of room as on a full disk. False
// where no such namespace can be made; the caller skips.
bool mountSmallDisk(const QString &folder, int kib);
// Takes it away again; the folder shows what it held before. Also ends mountReadOnly.
void unmountSmallDisk(const QString &folder);
// Shows folder, with what it holds, read-only to this test program (a mount namespace of its
// own): writes into it fail as on a read-only disk, whatever the program's rights. False
// where no such namespace can be made; the caller skips.
bool mountReadOnly(const QString &folder);

} // namespace testsupport
