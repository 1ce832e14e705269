#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class KAVProgram;
class KAVScreen;

// What stops a screen from being sent or saved to a drive: the first problem of its
// selected programs and their areas, in the order the operator is told about them.
namespace KAVSendCheck {

enum class Problem {
    None,
    NoProgram,              // the screen has no program at all
    ProgramLaceTooBig,      // the program's border leaves no room on the screen
    AreaWithoutItem,
    DateTooNarrow,          // a date area narrower than kMinDateWidth
    ModbusCommandMissing,   // a Modbus sensor without its command (class entry 4)
    StopwatchStartMissing,  // a stopwatch that starts from a time without one (entries 9, 1)
    AreaLaceTooBig,         // the area's border leaves no room inside it
    AreaOutside,            // the area crosses the program's border or the screen edge
    AreasIntersect,         // the area overlaps one in a later slot
    NoProgramSelected,
};

constexpr int kMinDateWidth = 17;

struct Result
{
    Problem problem = Problem::None;
    int program = -1; // index of the program the problem is in
    int slot = -1;    // slot of the area, when it is about an area
};

// laceHeight gives the height in pixels of the border image a border parameter names.
Result check(const KAVScreen *screen, const std::function<int(const QString &lace)> &laceHeight);

// The pairs of slots whose areas overlap in a program (first slot lower), in slot order:
// what check() refuses as AreasIntersect.
QVector<QPair<int, int>> overlaps(const KAVProgram *program);

} // namespace KAVSendCheck
