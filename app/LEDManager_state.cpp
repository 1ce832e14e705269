// LEDManager: application-state members.
#include "app/LEDManager.h"

#include <QClipboard>
#include <QGuiApplication>

#include "model/KAVProgram.h"
#include "model/KAVScreen.h"

bool LEDManager::isOpenAskDialog() const
{
    return m_tools.intValue(QStringLiteral("IsOpenAskDialog")) == 0;
}

void LEDManager::setIsOpenAskDialog(bool value)
{
    m_tools.setIntValue(QStringLiteral("IsOpenAskDialog"), value ? 0 : 1);
    emit isOpenAskDialogChanged();
}

void LEDManager::setShowGuideView(bool value)
{
    m_tools.setIntValue(QStringLiteral("showGuide"), value ? 0 : 1);
    m_showGuide = value;
    emit showGuideViewChanged();
}

void LEDManager::showAgreementToView()
{
    emit showAgreement(1);
}

void LEDManager::showPrivacyToView()
{
    emit showPrivacyView();
}

void LEDManager::copyMsg(QString ss)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(ss);
}

// The view edition switches between the screens of the current group; nothing is
// converted, only the name, the parameters and the texture flag are carried over.
void LEDManager::setMainViewEdition(int edition)
{
    if (!m_curScreen || m_screenGroups.isEmpty())
        return;
    if (m_curScreen->mainViewEdition == edition) {
        emit mainViewEditionChanged();
    } else {
        const QString para = m_curScreen->paraString(false);
        const bool xcz = m_curScreen->useBKXCZ();
        ScreenGroup *group = m_screenGroups.at(m_curGroupIndex);
        const int slot = (edition == 2 ? 2 : 0) + (m_curScreen->colorCount() == 2 ? 1 : 0);
        group->curIndex = slot;
        m_curScreen = group->screens[slot];
        m_programIndex = m_rectIndex = m_infoIndex = 0;
        m_curProgram = m_curScreen->programs.value(0);
        m_curRect = m_curProgram ? m_curProgram->firstRect() : nullptr;
        m_curInfo = firstItemOf(m_curRect);
        if (m_curScreen->paraString(false) != para) {
            m_curScreen->setParaString(para);
            relayoutAllPrograms(0);
        }
        m_curScreen->setUseBKXCZ(m_curScreen->canBoth() ? xcz : false);
        refreshScreen();
    }
    if (edition == 0)
        emit btnFindCaptionChanged();
}
