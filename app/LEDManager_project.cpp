// LEDManager: project files, the screen JSON and fonts. The formats are KAVScreenJson's
// and KAVProjectStore's; these members keep the selection and tell QML.
#include "app/LEDManager.h"

#include <QDir>
#include <QFileInfo>

#include "app/KAVAutosave.h"
#include "app/KAVLanguages.h"
#include "app/KAVFontList.h"
#include "app/KAVProjectStore.h"
#include "model/KAVClock.h"
#include "model/KAVContentLimits.h"
#include "model/KAVScreenJson.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/ScreenGroup.h"
#include "render/LEDImageDrawer.h"
#include "render/LEDPreviewWork.h"

QString LEDManager::projectFileName(const QString &name) const
{
    return KAVProjectStore::projectFileName(name);
}

bool LEDManager::writeProjectFile(const QString &name)
{
    // The old file stays until the new one is safely written; a failure is reported.
    const QByteArray text = KAVProjectStore::projectText(m_screenGroups, m_showClientByGroup);
    const bool ok = name == QLatin1String("default") ? writeLastRun(text)
                                                     : KAVProjectStore::writeProjectText(name, text, &m_saveFailure);
    if (!ok)
        emit commandResult(0, name == QLatin1String("default") ? lastRunSaveFailedText() : saveFailedText(name));
    return ok;
}

QString LEDManager::saveFailedText(const QString &name) const
{
    const QString path = QFileInfo(KAVProjectStore::projectPath(name)).absoluteFilePath();
    const QString text = tr("projectNotSaved");
    return text.arg(KAVLanguages::shownPath(path, text), m_saveFailure);
}

void LEDManager::saveProject()
{
    writeProjectFile(QStringLiteral("default"));
}

void LEDManager::saveToFile(QString fileName)
{
    if (!fileName.isEmpty() && writeProjectFile(fileName))
        emit projectSaved(fileName);
}

bool LEDManager::readProjectFile(const QString &name)
{
    m_unknownArea = false;
    // Nothing may point into groups the reader retires: clear the selection first and
    // emit nothing until it points at what was read. A missing file changes nothing.
    KAVScreen *const screen = m_curScreen;
    KAVProgram *const program = m_curProgram;
    KAVRect *const rect = m_curRect;
    KAVInfo *const info = m_curInfo;
    m_curScreen = nullptr;
    m_curProgram = nullptr;
    m_curRect = nullptr;
    m_curInfo = nullptr;
    m_json->setLanguageIndex(m_languageIndex);
    KAVProjectStore::ReadOutcome outcome = m_store->readProjectFile(name, m_screenGroups, m_curGroupIndex);
    m_unreadableProject.clear();
    if (outcome.form == KAVProjectStore::ReadOutcome::Unreadable)
        m_unreadableProject = outcome.path;
    if (!outcome.found() || outcome.form == KAVProjectStore::ReadOutcome::Unreadable) {
        m_curScreen = screen;
        m_curProgram = program;
        m_curRect = rect;
        m_curInfo = info;
        if (m_screenGroups.isEmpty())
            addScreen();
        return false;
    }
    // The name of the project whose content is shown: a read that failed left it alone.
    m_projectName = name;
    // The drawings of the project that was shown are let go.
    m_previewWork->clear();
    if (outcome.hasShowClientByGroup)
        m_showClientByGroup = outcome.showClientByGroup;
    m_unknownArea = outcome.unknownArea;
    if (outcome.needsNewGroup || m_screenGroups.isEmpty())
        addScreen();
    selectAfterReading();
    if (outcome.hasShowSystemFonts) {
        m_fonts->setSystemFontsShown(outcome.showSystemFonts);
        emit allFontsChanged();
    }
    QList<const KAVScreen *> read;
    for (const ScreenGroup *group : qAsConst(m_screenGroups))
        for (const KAVScreen *screen : group->screens)
            read << screen;
    // What the read changed, and what cannot be drawn, said together: one message shows
    // at a time, and where the file as it was read is kept belongs with what changed.
    QStringList told;
    for (int i = 0; i < outcome.checksumFailures; ++i)
        told << tr("ReadBackCheckFailed");
    if (m_unknownArea)
        told << tr("needLatestVersion");
    if (outcome.droppedAreas > 0)
        told << tr("areasLeftOut").arg(outcome.droppedAreas);
    if (!outcome.leftOut.isEmpty())
        told << tr("picturesLeftOut").arg(outcome.leftOut.join(QStringLiteral(", ")));
    told << readNotes(read);
    if (outcome.checksumFailures > 0 || m_unknownArea || outcome.droppedAreas > 0
        || !outcome.leftOut.isEmpty() || KAVContentLimits::tablesCut(read))
        told << keepAsRead(name, outcome.path, outcome.bytes);
    told.removeDuplicates();
    if (!told.isEmpty())
        tellReadResult(told.join(QStringLiteral("\n\n")));
    emit allScreenNameChanged();
    emit colorTypeChanged();
    emit canSendDataChanged();
    emit mainViewEditionChanged();
    // What was read is what the file holds for the autosave: only a change writes it again.
    // (Anything the reading changed that would be lost is kept beside it, as read, above.)
    if (name == QLatin1String("default") && m_autosave)
        m_autosave->noteSaved(KAVProjectStore::projectText(m_screenGroups, m_showClientByGroup));
    return true;
}

QString LEDManager::keepAsRead(const QString &name, const QString &path, const QByteArray &bytes)
{
    const QString kept = KAVProjectStore::keptAsReadPath(path, KAVClock::now());
    if (KAVProjectStore::writeNewFile(kept, bytes))
        return KAVLanguages::withPath(tr("projectKeptAsRead"), kept);
    // Nothing may write the project of the last run over the only whole copy of what it held.
    if (name == QLatin1String("default"))
        m_lastRunBlocker = path;
    return KAVLanguages::withPath(tr("projectNotKeptAsRead"), path);
}

void LEDManager::selectAfterReading()
{
    if (m_curGroupIndex < 0 || m_curGroupIndex >= m_screenGroups.size())
        m_curGroupIndex = 0;
    ScreenGroup *group = m_screenGroups.at(m_curGroupIndex);
    m_curScreen = group->currentScreen();
    if (!m_curScreen)
        return;
    m_drawer->screenHeight = m_curScreen->height();
    ScreenGroup::ensureProgram(m_curScreen, m_languageIndex);
    m_curProgram = m_curScreen->programs.first();
    if (m_curProgram->LayoutIndex == -2)
        m_curProgram->LayoutIndex = m_curScreen->mainViewEdition == 1 ? 0 : -1;
    m_rectIndex = m_curProgram->firstSlot();
    m_curRect = m_curProgram->rect(m_rectIndex);
    m_curInfo = firstItemOf(m_curRect);
    m_programIndex = 0;
    m_infoIndex = 0;
}

void LEDManager::openProjectFile(QString fileName)
{
    // A file that is gone or cannot be read leaves the current project as it is.
    if (!readProjectFile(fileName)) {
        const QString path = m_unreadableProject.isEmpty() ? KAVProjectStore::projectPath(fileName)
                                                           : m_unreadableProject;
        emit commandResult(0, tr("projectUnreadable").arg(QFileInfo(path).fileName()));
        return;
    }
    emit allScreenNameChanged();
    refreshScreen();
}

void LEDManager::getSavedFile()
{
    emit savedFileGot(KAVProjectStore::savedFileText(m_appFolder));
}

void LEDManager::removeSavedProjectFile(QString name)
{
    KAVProjectStore::removeSavedProjectFile(m_appFolder, name);
}

void LEDManager::removeVideoTmpFile()
{
    if (m_curInfo)
        KAVProjectStore::removeVideoTmpFile(m_curInfo, m_appFolder);
}

QJsonObject LEDManager::writeScreenJson(KAVScreen *screen) const
{
    return KAVScreenJson::writeScreenJson(screen, m_showClientByGroup);
}

KAVScreen *LEDManager::readScreenJson(QJsonObject document, bool *unknownArea)
{
    m_json->setLanguageIndex(m_languageIndex);
    KAVScreenJson::ReadResult result = m_json->readScreenJson(std::move(document));
    if (result.status == KAVScreenJson::ChecksumMismatch)
        emit commandResult(0, tr("ReadBackCheckFailed"));
    if (result.unknownArea && unknownArea)
        *unknownArea = true;
    if (!result.screen)
        return nullptr;
    m_drawer->screenHeight = result.screen->height();
    if (result.hasShowClientByGroup)
        m_showClientByGroup = result.showClientByGroup;
    if (result.hasShowSystemFonts) {
        m_fonts->setSystemFontsShown(result.screen->showSystemFonts);
        emit allFontsChanged();
    }
    return result.screen.release();
}

// --- fonts ------------------------------------------------------------------------------

QStringList LEDManager::allFonts() const
{
    return m_fonts->allFonts(m_curScreen && m_curScreen->showSystemFonts);
}

int LEDManager::fontIndex(QString fontName) const
{
    return m_fonts->fontIndex(fontName);
}

QString LEDManager::fontName(int index) const
{
    return m_fonts->fontName(index);
}

void LEDManager::showSystemFonts(bool v)
{
    if (m_curScreen) {
        m_curScreen->showSystemFonts = v;
        m_fonts->setSystemFontsShown(v);
    }
    emit allFontsChanged();
}

bool LEDManager::addLocalFont(QString path)
{
    return m_fonts->addLocalFont(path);
}
