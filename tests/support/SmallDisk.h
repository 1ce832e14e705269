#pragma once

#include <QString>

namespace testsupport {

// Puts a file system of kib KiB over folder, seen by this test program only (a mount
// namespace of its own), so that writes into it run out of room as on a full disk. False
// where no such namespace can be made; the caller skips.
bool mountSmallDisk(const QString &folder, int kib);
// Takes it away again; the folder shows what it held before.
void unmountSmallDisk(const QString &folder);

} // namespace testsupport
