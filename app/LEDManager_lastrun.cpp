// LEDManager: the project of the last run. It is written shortly after the operator's
// changes, at every loss of activation and at the exit; a damaged one is set aside at the
// start, never written over; an exit whose save fails asks before anything is lost.
#include "app/LEDManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/KAVAutosave.h"
#include "app/KAVProjectStore.h"
#include "model/KAVClock.h"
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
            [this] { emit commandResult(0, tr("saveProjectFailed")); });
    if (m_app)
        m_app->installEventFilter(m_autosave.get());

    m_holdMessages = true;
    const bool read = readProjectFile(kLastRun);
    m_holdMessages = false;
    if (!read && !m_unreadableProject.isEmpty()) {
        // Whatever is in it may still be rescued by hand: it moves aside, and only then
        // may a new project of the last run be written.
        const QString damaged = m_unreadableProject;
        const QString aside = KAVProjectStore::setAsidePath(damaged, KAVClock::now());
        if (QFile::rename(damaged, aside)) {
            m_startMessages << tr("lastRunSetAside").arg(QDir::toNativeSeparators(aside));
        } else {
            m_lastRunLocked = true;
            m_startMessages << tr("lastRunKeptInPlace").arg(QDir::toNativeSeparators(damaged));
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
    if (m_lastRunLocked)
        return false;
    if (!KAVProjectStore::writeProjectText(kLastRun, text))
        return false;
    if (m_autosave)
        m_autosave->noteSaved(text);
    return true;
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
            emit showMsgCalled(tr("exitSaveFailed"), kExitSaveFailedQuestion);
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
