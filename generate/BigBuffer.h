#pragma once

#include <QByteArray>

#include <cstdint>

// Large arrays a generation fills once from start to end (the image, the plane bytes of the
// blocks). Fresh memory costs a page fault per 4 KiB page when first written, which on
// virtual machines costs more than filling the page; on 2 MiB pages it costs one fault per
// 2 MiB.
namespace BigBuffer {

// The small and the large page of the system.
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;

// Reserves room for bytes in buffer (kept when it is emptied with resize(0)) and asks for
// large pages over the room's whole 2 MiB stretches. A room of 2 MiB or more is rounded up
// to whole stretches, which the system places on a 2 MiB boundary: its first stretch is made
// a large page at once. Where it lands elsewhere, the small pages before the first boundary
// are made in one call. The room is address space: it becomes memory where it is written.
// Where the system has neither, only reserves. Head::Later leaves making the first stretch
// to makeHead(), for a caller that does it on another thread.
enum class Head { Now, Later };
void reserve(QByteArray &buffer, qsizetype bytes, Head head = Head::Now);
// Makes the first stretch of a room that reserve() took (a no-op where it is made already).
// It only makes pages: the bytes in the room stay as they are.
void makeHead(const char *data, qsizetype capacity);

// Room for more bytes after the end. A buffer short of it moves to a room at least twice
// as large, taken as reserve() takes it (growing in place would lose the large pages).
void ensureRoom(QByteArray &buffer, qsizetype more);

// Rooms that runs empty at their end: the four largest are kept for the next run to take,
// so that a screen generated again and again writes pages the process already has instead
// of fresh ones, however large its image (a room that had to grow is kept too, or every run
// would grow it again). Only rooms of at most keptRoomBytes(), the most room taken ahead,
// are kept: the memory they hold between runs is what the runs wrote into them. keep()
// empties buffer whether or not its room is kept, and keeps no room that another array
// still shares.
void keep(QByteArray &buffer);
// buffer (empty) gets the kept room if it holds bytes, otherwise room as reserve() makes it.
// Returns whether buffer got a kept room (whose pages an earlier run has made).
bool take(QByteArray &buffer, qsizetype bytes, Head head = Head::Now);
qsizetype keptRoomBytes();
// Frees the kept rooms (when no run is expected soon: a send has ended). Rooms of a run
// still working are its own and are kept as usual when it ends.
void releaseKept();
// How many rooms are kept now.
int keptRoomCount();
// Gives the memory the process has freed back to the system: freed blocks below the
// allocator's threshold for their own mappings otherwise stay with the process.
void returnFreedMemory();

} // namespace BigBuffer
