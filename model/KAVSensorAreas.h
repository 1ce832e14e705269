#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class KAVInfo;
class KAVScreen;

// The sensor areas of a screen as the add-area and remote-control popups ask about
// them, and the two rules on a sensor item's class list that do not change its size:
// the counter's action values and the colours inside a class.
namespace KAVSensorAreas {

constexpr int kSensorArea = 11;
constexpr int kCounter = 1;

// Sensor kinds of the first items of every sensor area, programs and slots in order.
QList<int> kinds(const KAVScreen *screen);
// True when an area of the type exists; for sensor areas with kind >= 0 the first item
// must also be of that kind.
bool hasArea(const KAVScreen *screen, int type, int kind = -1);
// The first item of the index-th (0-based) sensor area whose first item is of the kind.
const KAVInfo *nthItem(const KAVScreen *screen, int kind, int index);

// A counter's action value from its repaired class list: paraType 0 the step, any other
// the start (the lower limit when entry 10 is "0", else the upper one), each scaled by
// its number of decimals and truncated toward zero. Empty when a text is not a number
// or the value does not fit the controller's counter, a signed 32-bit number.
std::optional<qint64> counterActionValue(const QStringList &classList, int paraType);

// Puts a colour into a class list: tp below 200 replaces entry tp - 100, tp of 200 or
// more replaces item 3 of the measurement class in entry tp - 199 (its items joined by
// classSeparator). False, the list unchanged, for an entry that does not exist or a
// class without a colour item.
bool setColour(QStringList &classList, int tp, const QString &colour, const QString &classSeparator);

} // namespace KAVSensorAreas
