// LEDManager: application-state members.
#include "app/LEDManager.h"

#include <QClipboard>
#include <QGuiApplication>

#include "model/KAVEditionSwitch.h"
#include "model/KAVProgram.h"
#include "model/KAVScreen.h"

bool LEDManager::isOpenAskDialog() const
{
    // The stored value is inverted: 0 means the dialog opens, and any other value means it does
    // not.
    return m_tools.intValue(QStringLiteral("IsOpenAskDialog")) == 0;
}

void LEDManager::setIsOpenAskDialog(bool value)
{
    m_tools.setIntValue(QStringLiteral("IsOpenAskDialog"), value ? 0 : 1);
    emit isOpenAskDialogChanged();
}

void LEDManager::setShowGuideView(bool value)
{
    // This is stored inverted like IsOpenAskDialog: 0 when the guide is shown.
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

void LEDManager::setMainViewEdition(int edition)
{
    if (!m_curScreen || m_screenGroups.isEmpty())
        return;
    // Asking for the edition already shown changes nothing but still emits the signal.
    if (m_curScreen->mainViewEdition == edition) {
        emit mainViewEditionChanged();
    } else {
        const KAVEditionSwitch::Result next = KAVEditionSwitch::switchTo(
            *m_screenGroups.at(m_curGroupIndex), *m_curScreen, edition, m_languageIndex);
        // Without a screen from the switch, the current selection stays as it was.
        if (next.screen) {
            m_curScreen = next.screen;
            // The selection restarts at the first program, its first area and that area's first
            // item; a screen without programs leaves them null.
            m_programIndex = m_rectIndex = m_infoIndex = 0;
            m_curProgram = m_curScreen->programs.value(0);
            m_curRect = m_curProgram ? m_curProgram->firstRect() : nullptr;
            m_curInfo = firstItemOf(m_curRect);
            if (next.paraLoaded)
                relayoutAllPrograms(0);
            refreshScreen();
        }
    }
    // Edition 0 also emits btnFindCaptionChanged, whether or not a switch took place.
    if (edition == 0)
        emit btnFindCaptionChanged();
}
