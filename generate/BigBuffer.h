#pragma once

#include <QByteArray>

// Large arrays a generation fills once from start to end (the image, the plane bytes of the
// blocks). Fresh memory costs a page fault per 4 KiB page when first written, which on
// virtual machines costs more than filling the page; on 2 MiB pages it costs one fault per
// 2 MiB.
namespace BigBuffer {

// Reserves room for bytes in buffer (kept when it is emptied with resize(0)) and asks for
// large pages over the room's whole 2 MiB stretches; the small pages before the first such
// stretch are made in one call. The room is address space: it becomes memory where it is
// written. Where the system has neither, only reserves.
void reserve(QByteArray &buffer, qsizetype bytes);

// Room for more bytes after the end. A buffer short of it moves to a room at least twice
// as large, taken as reserve() takes it (growing in place would lose the large pages).
void ensureRoom(QByteArray &buffer, qsizetype more);

} // namespace BigBuffer
