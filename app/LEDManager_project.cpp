// LEDManager: project files.
#include "app/LEDManager.h"

bool LEDManager::readProjectFile(const QString &name)
{
    m_projectName = name;
    if (m_screenGroups.isEmpty())
        addScreen();
    return false;
}

bool LEDManager::writeProjectFile(const QString &name)
{
    Q_UNUSED(name)
    return true;
}

void LEDManager::saveProject()
{
    writeProjectFile(QStringLiteral("default"));
}
