// LEDManager: the screen list.
#include "app/LEDManager.h"

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"

KAVScreen *LEDManager::newScreen(int edition, bool fullColor, int scanNumber, int width, int height)
{
    return new KAVScreen(m_settings, edition, fullColor, scanNumber, width, height);
}

void LEDManager::fillNewScreen(KAVScreen *screen, int slot)
{
    if (screen->programs.isEmpty()) {
        auto *program = new KAVProgram;
        program->LayoutIndex = -2;
        screen->programs.append(program);
    }
    KAVProgram *program = screen->programs.first();
    if (program->LayoutIndex == -2)
        program->LayoutIndex = slot < 2 ? 0 : -1;
    if (program->rectCount() == 0)
        program->addRect(new KAVRect(screen->width(), screen->height()));
    KAVRect *area = program->firstRect();
    if (area->infos.isEmpty())
        area->infos.append(new KAVInfo(0, m_languageIndex, area));
    m_curScreen = screen;
    m_curProgram = program;
    m_curRect = area;
    m_curInfo = area->infos.first();
}

void LEDManager::addScreen()
{
    auto *group = new ScreenGroup;
    KAVScreen *current = m_screenGroups.isEmpty() ? nullptr : m_curScreen;
    if (current)
        group->curIndex = (current->mainViewEdition != 1 ? 2 : 0) + (current->colorCount() == 2 ? 1 : 0);
    else
        group->curIndex = 2;
    for (int i = 0; i < 4; ++i) {
        KAVScreen *screen = (i == group->curIndex && current)
                                ? newScreen(i / 2 + 1, i % 2, current->scanNumber(),
                                            current->width(), current->height())
                                : newScreen(i / 2 + 1, i % 2, -1, 320, 32);
        group->screens[i] = screen;
        fillNewScreen(screen, i);
    }
    const QString base = tr("screenName") + QString::number(m_screenGroups.size());
    QString name = base;
    for (bool clash = true; clash;) {
        clash = false;
        for (const ScreenGroup *g : qAsConst(m_screenGroups))
            if (g->screenName == name) {
                name += QLatin1Char('A');
                clash = true;
                break;
            }
    }
    group->screenName = name;
    m_screenGroups.append(group);
    m_curGroupIndex = m_screenGroups.size() - 1;
    m_tools.setIntValue(QStringLiteral("ScreenIndex"), m_curGroupIndex);
    emit screenGroupModify(0, QString());
    refreshScreen();
}


bool LEDManager::addRect(int type, int subType)
{
    Q_UNUSED(subType)
    if (!m_curProgram || !m_curScreen || m_curProgram->rectCount() >= KAVProgram::kMaxRects)
        return false;
    auto *area = new KAVRect(m_curScreen->width(), m_curScreen->height());
    area->setType(type);
    if (type != 1)
        area->infos.append(new KAVInfo(type, m_languageIndex, area));
    const int slot = m_curProgram->addRect(area);
    m_curRect = area;
    m_curInfo = firstItemOf(area);
    m_rectIndex = slot;
    m_infoIndex = 0;
    return true;
}
