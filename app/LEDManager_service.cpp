// LEDManager: the settings page's service gate.
#include "app/LEDManager.h"

#include <iterator>

namespace {
// The service codes are a convenience gate for installers, not a security boundary:
// they are plain settings whose defaults are the codes the installers know.
struct ServiceGate
{
    const char *key;
    const char *defaults;
};
const ServiceGate kServiceGates[] = {
    {"ServiceCodeAdvanced", "374,739"},
    {"ServiceCodeServer", "374"},
    {"ServiceAccessCode", "462"},
};
} // namespace

bool LEDManager::checkServiceCode(int mode, QString code) const
{
    if (mode < 0 || mode >= int(std::size(kServiceGates)))
        return false;
    code = code.trimmed();
    if (code.isEmpty())
        return false;
    const ServiceGate &gate = kServiceGates[mode];
    const QString key = QString::fromLatin1(gate.key);
    const QString codes = m_tools.contains(key) ? m_tools.stringValue(key) : QString::fromLatin1(gate.defaults);
    for (const QString &c : codes.split(QLatin1Char(',')))
        if (!c.trimmed().isEmpty() && c.trimmed() == code)
            return true;
    return false;
}
