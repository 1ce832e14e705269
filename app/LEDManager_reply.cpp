#include "app/LEDManager.h"

// An accepted reply: A5 00 5A, a body, A5 00 A5 00 AC, the command code, 88, one free byte.
bool LEDManager::checkReplyFrame(const QByteArray &reply, int command)
{
    const int n = reply.size();
    if (n < 9)
        return false;
    const auto at = [&reply](int i) { return static_cast<quint8>(reply.at(i)); };
    return at(0) == 0xA5 && at(1) == 0x00 && at(2) == 0x5A
        && at(n - 8) == 0xA5 && at(n - 7) == 0x00 && at(n - 6) == 0xA5 && at(n - 5) == 0x00
        && at(n - 4) == 0xAC && at(n - 3) == static_cast<quint8>(command) && at(n - 2) == 0x88;
}
