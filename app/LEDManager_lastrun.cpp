// LEDManager: the project of the last run. It is written shortly after the operator's
// changes, at every loss of activation and at the exit; a damaged one is set aside at the
// start, never written over; an exit whose save fails asks before anything is lost.
#include "app/LEDManager.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include "app/KAVAutosave.h"
#include "app/KAVLanguages.h"
#include "app/KAVProjectStore.h"
#include "model/KAVClock.h"
#include "model/KAVPaths.h"
#include "model/KAVResource.h"

namespace {
const QString kLastRun = QStringLiteral("default");
// The main window's question whose answers are: try again, leave without saving, stay.
constexpr int kExitSaveFailedQuestion = 41;
} // namespace

void LEDManager::openLastRunProject()
{
    m_autosave = std::make_unique<KAVAutosave>(
        [this] { return KAVProjectStore::projectText(m_screenGroups, m_showClientByGroup); },
        [this](const QByteArray &text) { return writeLastRun(text); });
    connect(m_autosave.get(), &KAVAutosave::failed, this,
            [this] { emit commandResult(0, lastRunSaveFailedText()); });
    if (m_app)
        m_app->installEventFilter(m_autosave.get());

    m_holdMessages = true;
    const bool read = readProjectFile(kLastRun);
    m_holdMessages = false;
    if (!read && !m_unreadableProject.isEmpty()) {
        // Whatever is in it may still be rescued by hand: it moves aside, and only then
        // may a new project of the last run be written.
        const QString damaged = m_unreadableProject;
        QString aside;
        switch (KAVProjectStore::setAside(damaged, KAVClock::now(), &aside)) {
        case KAVProjectStore::SetAside::Moved:
            m_startMessages << KAVLanguages::withPath(tr("lastRunSetAside"), aside);
            break;
        case KAVProjectStore::SetAside::Gone:
            // Something else took it away between reading and moving: nothing of it is
            // here to keep, and nothing is in the way of the new project.
            m_startMessages << KAVLanguages::withPath(tr("lastRunGone"), damaged);
            break;
        case KAVProjectStore::SetAside::InPlace:
            m_lastRunBlocker = damaged;
            m_startMessages << KAVLanguages::withPath(tr("lastRunKeptInPlace"), damaged);
            break;
        }
    }
    if (!m_curScreen)
        addScreen();
    // A new project is nothing to save until something changes.
    if (!read)
        m_autosave->noteSaved(KAVProjectStore::projectText(m_screenGroups, m_showClientByGroup));
}

bool LEDManager::writeLastRun(const QByteArray &text)
{
    if (!m_lastRunBlocker.isEmpty()) {
        // The operator may have moved that file away meanwhile: then nothing is in the way.
        const QFileInfo blocker(m_lastRunBlocker);
        if (blocker.exists() || blocker.isSymLink())
            return false;
        m_lastRunBlocker.clear();
    }
    if (!KAVProjectStore::writeProjectText(kLastRun, text, &m_saveFailure))
        return false;
    if (m_autosave)
        m_autosave->noteSaved(text);
    return true;
}

QString LEDManager::lastRunSaveFailedText() const
{
    if (!m_lastRunBlocker.isEmpty())
        return KAVLanguages::withPath(tr("lastRunNotWrittenOver"), m_lastRunBlocker);
    return saveFailedText(kLastRun);
}

void LEDManager::tellReadResult(const QString &message)
{
    if (m_holdMessages)
        m_startMessages << message;
    else
        emit commandResult(0, message);
}

void LEDManager::showStartMessages()
{
    const QStringList messages = m_startMessages;
    m_startMessages.clear();
    for (const QString &message : messages)
        emit commandResult(0, message);
}

void LEDManager::exitApplication()
{
    leave(true);
}

void LEDManager::leaveWithoutSaving()
{
    leave(false);
}

static QStringList entriesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

void LEDManager::noteStartDisk()
{
    // only a start that shows the terms can end by declining them
    if (m_tools.intValue(QStringLiteral("isAgreeStateMent")) == 1)
        return;
    m_startDisk.settingsFile = QSettings().fileName();
    QFile settings(m_startDisk.settingsFile);
    m_startDisk.settingsExisted = settings.exists();
    m_startDisk.settingsFolders.clear();
    for (QString folder = QFileInfo(m_startDisk.settingsFile).path(); !QFileInfo::exists(folder);) {
        m_startDisk.settingsFolders << folder; // innermost first
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    if (m_startDisk.settingsExisted && settings.open(QIODevice::ReadOnly))
        m_startDisk.settingsBytes = settings.readAll();
    m_startDisk.dataFolder = KAVPaths::applicationFolder();
    m_startDisk.dataEntries = entriesUnder(m_startDisk.dataFolder);
}

void LEDManager::takeBackStartWrites()
{
    if (m_startDisk.settingsFile.isEmpty())
        return;
    if (m_startDisk.settingsExisted) {
        QFile settings(m_startDisk.settingsFile);
        if (settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
            settings.write(m_startDisk.settingsBytes);
    } else {
        QFile::remove(m_startDisk.settingsFile);
        // (only folders left empty: rmdir refuses any other)
        for (const QString &folder : qAsConst(m_startDisk.settingsFolders))
            QDir().rmdir(folder);
    }
    // What this run made in the data folder before the terms were answered holds nothing
    // of the operator's: deepest first, so that folders are empty when their turn comes.
    QStringList made = entriesUnder(m_startDisk.dataFolder);
    std::sort(made.begin(), made.end(), std::greater<QString>());
    for (const QString &path : qAsConst(made)) {
        if (m_startDisk.dataEntries.contains(path))
            continue;
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir().rmdir(path);
        else
            QFile::remove(path);
    }
}

void LEDManager::declineTerms()
{
    m_termsDeclined = true;
    m_leaveUnsaved = true;
    if (m_autosave)
        m_autosave->stop();
    if (m_communicationMode == 1)
        stopTcpServer();
    releaseNetworkObjects();
    takeBackStartWrites();
    if (m_quitAction)
        m_quitAction();
    else
        QCoreApplication::quit();
}

void LEDManager::leave(bool save)
{
    m_leaveUnsaved = !save;
    m_resource->saveDLIndex();
    if (save) {
        const QByteArray text = KAVProjectStore::projectText(m_screenGroups, m_showClientByGroup);
        if (!writeLastRun(text)) {
            // Nothing is released yet: the operator may make room and try again. The
            // question says it all; the saves after changes do not say it again over it.
            if (m_autosave)
                m_autosave->noteFailureSaid();
            emit showMsgCalled(m_lastRunBlocker.isEmpty()
                                   ? tr("exitSaveFailed")
                                   : KAVLanguages::withPath(tr("exitLastRunNotWrittenOver"), m_lastRunBlocker),
                               kExitSaveFailedQuestion);
            return;
        }
    }
    if (m_autosave)
        m_autosave->stop();
    releaseNetworkObjects();
    if (m_quitAction)
        m_quitAction();
    else
        QCoreApplication::quit();
}
