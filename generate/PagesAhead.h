#pragma once

#include <QByteArray>

#include <memory>

// Makes the pages of rooms that a run fills from start to end present on a thread of its own,
// a little ahead of where the run writes. A first run otherwise faults in every page of its
// fresh rooms on the generating thread, which on virtual machines costs more than the writing.
// The helper only asks the system to make pages: it never reads or writes a room's bytes, so
// it does not matter which of the two threads reaches a page first. Where the system cannot
// make pages on request, nothing is done and the writer faults the pages in itself.
class PagesAhead
{
public:
    static constexpr int kRooms = 4;

    PagesAhead();
    // Lets the helper go after the stretch it is making (it is not waited for: it touches no
    // bytes, and a room it still works on is either kept or taken by the next run).
    ~PagesAhead();
    PagesAhead(const PagesAhead &) = delete;
    PagesAhead &operator=(const PagesAhead &) = delete;

    // The writer fills room (one of kRooms) from its size on: the pages up to as far again as
    // it holds (at least 1 MiB, at most 4 MiB) past its size, and on to the next 2 MiB
    // boundary, are made, within its capacity.
    // A room that reserve() took with Head::Later gets its first stretch made first.
    void follow(int index, const QByteArray &room);

    // Whether this system makes pages on request.
    static bool available();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
