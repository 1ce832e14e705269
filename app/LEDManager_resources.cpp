// LEDManager: backgrounds, borders and catalogue pictures as the pickers and property
// panels ask for them; the work is KAVResourceBridge's.
#include "app/LEDManager.h"

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVResourceBridge.h"
#include "model/ScreenGroup.h"

QStringList LEDManager::resourceTypes() const
{
    return m_resource->resourceTypes(m_languageIndex, false);
}

// With no current area, an empty para is passed on instead of returning early.
QString LEDManager::resourceTypeString() const
{
    return m_resource->resourceTypeString(m_curRect ? m_curRect->bkPara : QString(), m_languageIndex);
}

QString LEDManager::programResourceTypeString() const
{
    return m_resource->resourceTypeString(m_curProgram ? m_curProgram->bkPara : QString(),
                                          m_languageIndex);
}

// Each call builds a temporary bridge over the resource catalogue, and no state is kept between
// calls.
int LEDManager::backgroundTypeIndex(QString type) const
{
    return KAVResourceBridge(m_resource).backgroundTypeIndex(type);
}

QString LEDManager::backgroundType(int index) const
{
    return KAVResourceBridge(m_resource).backgroundType(index);
}

QStringList LEDManager::resourceTypesReal() const
{
    return KAVResourceBridge(m_resource).resourceTypesReal();
}

QStringList LEDManager::resourceImages(QString type) const
{
    return KAVResourceBridge(m_resource).resourceImages(type);
}

QStringList LEDManager::resourceImagesPart(QString para, QString type) const
{
    return KAVResourceBridge(m_resource).resourceImagesPart(para, type);
}

QString LEDManager::firstResImagePath(QString para) const
{
    return KAVResourceBridge(m_resource).firstResImagePath(para);
}

QString LEDManager::transResImageToQml(QString para) const
{
    return KAVResourceBridge(m_resource).transResImageToQml(para);
}

QString LEDManager::transformBKPara(QString para) const
{
    return KAVResourceBridge(m_resource).transformBKPara(para);
}

QString LEDManager::transformLacePara(QString para) const
{
    return KAVResourceBridge(m_resource).transformLacePara(para);
}

// Any type other than 2 is only forwarded to QML. Type 2 applies the references to the current
// picture area. The bridge sets m_curInfo through the pointer, and its return value becomes the
// item index.
void LEDManager::setResSelected(int type, QString indexs)
{
    if (type != 2) {
        emit resourceSelectedImageIndexChanged(type, indexs);
        return;
    }
    // Items of an area share its type: only a picture area takes picture references.
    if (!m_curRect || m_curRect->type() != KAVInfo::Picture)
        return;
    m_infoIndex = KAVResourceBridge::applyPictureReferences(m_curRect, indexs, m_tools.separator(),
                                                            m_languageIndex, &m_curInfo);
    refreshAreaState(true);
}

// Collects every filled slot of every group, then adds the current screen if it isn't already
// there, so that screen is checked too.
QList<KAVScreen *> LEDManager::projectScreens() const
{
    QList<KAVScreen *> screens;
    for (const ScreenGroup *group : m_screenGroups) {
        for (int slot = 0; slot < ScreenGroup::kSlotCount; ++slot) {
            if (KAVScreen *screen = group->screen(slot))
                screens << screen;
        }
    }
    if (m_curScreen && !screens.contains(m_curScreen))
        screens << m_curScreen;
    return screens;
}

void LEDManager::removeImportedImage(QString para)
{
    QString type;
    int index = -1;
    // A para that doesn't parse ends the call without any message.
    if (!KAVResourceBridge::parseRemoval(para, &type, &index))
        return;
    // A picture the project still shows stays: removing it would leave those places blank.
    if (KAVResourceBridge::isUsed(projectScreens(), type, index)) {
        emit commandResult(0, tr("resourceInUseCannotRemove"));
        return;
    }
    // Only a removal the catalogue made is announced: the lists must not lose an item
    // that is still there (a built-in one, or a position the category lacks).
    if (m_resource->removeResource(type, index))
        emit resourceItemChanged(type, index, QString(), 2);
}

// Only a picture area opens the selector, which is handed the contents of all its items joined by
// the separator.
void LEDManager::openResourceImagesSelector()
{
    if (!m_curRect || m_curRect->type() != KAVInfo::Picture)
        return;
    QStringList contents;
    for (const KAVInfo *item : qAsConst(m_curRect->infos))
        contents << item->content();
    emit openResourceImagesSelectorMsg(contents.join(m_tools.separator()));
}

// A current program is required even when nType is 0. nType 0 takes the area's background, 1 the
// program's, and any other value sends an empty para.
void LEDManager::openBackgroundEditor(int nType, QString resType)
{
    if (!m_curProgram)
        return;
    QString bkPara;
    if (nType == 0)
        bkPara = m_curRect ? m_curRect->bkPara : QString();
    else if (nType == 1)
        bkPara = m_curProgram->bkPara;
    emit openBackgroundEditorMsg(nType, resType, bkPara);
}
