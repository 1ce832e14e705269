// LEDManager: application-state members.
#include "app/LEDManager.h"

#include <QClipboard>
#include <QGuiApplication>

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
