// LEDManager: timed automatic sending (the checks, its settings and the last-sent day) and
// the export of the current screen's play data to a drive.
#include "app/LEDManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/KAVAutoSend.h"
#include "app/KAVDriveExport.h"
#include "app/KAVJackpot.h"
#include "generate/GenerateData.h"
#include "model/KAVClock.h"

namespace {
const QString kPrefix = QStringLiteral("as_tc_");
} // namespace

QString LEDManager::lastSentFile() const
{
    return QDir(m_appFolder).filePath(kPrefix + QLatin1Char('d'));
}

QString LEDManager::jackpotProgram() const
{
    const QString stored = m_tools.stringValue(jackpotProgramKey());
    return stored.isEmpty() ? KAVJackpot::defaultProgram(m_appFolder) : stored;
}

void LEDManager::setAutoSendPara(QString para, bool on)
{
    const QStringList parts = para.split(QLatin1Char(','));
    if (parts.size() != 4 || !KAVAutoSend::isValidTime(parts.at(3))) {
        emit showMsgCalled(tr("ParaError"), 0, QString());
        return;
    }
    m_tools.setStringValue(kPrefix + QStringLiteral("User"), parts.at(0));
    m_tools.setStringValue(kPrefix + QStringLiteral("Pwd"), parts.at(1));
    m_tools.setStringValue(kPrefix + QStringLiteral("Day"), parts.at(2));
    m_tools.setStringValue(kPrefix + QStringLiteral("Time"), parts.at(3));
    setAutoSend(on);
}

QVariantMap LEDManager::autoSendSettings() const
{
    QVariantList days;
    for (const QString &d : m_tools.stringValue(kPrefix + QStringLiteral("Day")).split(QLatin1Char('|'))) {
        bool ok = false;
        const int n = d.toInt(&ok);
        if (ok && n >= 1 && n <= 7 && !days.contains(n))
            days << n;
    }
    return {{QStringLiteral("user"), m_tools.stringValue(kPrefix + QStringLiteral("User"))},
            {QStringLiteral("pwd"), m_tools.stringValue(kPrefix + QStringLiteral("Pwd"))},
            {QStringLiteral("days"), days},
            {QStringLiteral("time"), m_tools.stringValue(kPrefix + QStringLiteral("Time"))}};
}

void LEDManager::fnAutoSend()
{
    const QDateTime now = KAVClock::now();
    QByteArray stored;
    QFile file(lastSentFile());
    if (file.open(QIODevice::ReadOnly))
        stored = file.readAll();
    const QDate day = KAVAutoSend::dueDay(now, m_tools.stringValue(kPrefix + QStringLiteral("Time")),
                                          m_tools.stringValue(kPrefix + QStringLiteral("Day")),
                                          KAVAutoSend::readLastSent(stored, now.date()));
    if (!day.isValid())
        return;
    // a run of this day still walking its queue is not started again
    if (m_autoRunDay == day && m_sendQueueWalking)
        return;
    m_autoRunDay = day;
    m_autoRunAccepted = false;
    connect(this, &LEDManager::sendByNetStateChanged, this, &LEDManager::noteAutoSendResult,
            Qt::UniqueConnection);
    if (cloudStatus() == 2)
        cloud_GetDevices();
    else
        cloud_Login(m_tools.stringValue(kPrefix + QStringLiteral("User")),
                    m_tools.stringValue(kPrefix + QStringLiteral("Pwd")));
}

void LEDManager::noteAutoSendResult(QString, QString status, int)
{
    if (!m_autoSend || !m_autoRunDay.isValid() || m_autoRunAccepted)
        return;
    // a cloud run ends with the server's acceptance of the upload, the others with the
    // controller's
    if (status != tr("SendSuccess") && status != tr("UploadSuccess"))
        return;
    m_autoRunAccepted = true;
    markAutoRunSent();
}

// The day counts as sent once a controller of its run accepted the data.
void LEDManager::markAutoRunSent()
{
    QFile file(lastSentFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(KAVAutoSend::lastSentText(m_autoRunDay));
}

// --- export to a drive ----------------------------------------------------------------------

QStringList LEDManager::drivers() const
{
    return KAVDriveExport::entries();
}

void LEDManager::saveDataToFile(QString file)
{
    // only a volume of the current list: a stick pulled out leaves its mount point behind
    exportPlayData(KAVDriveExport::rootOf(file));
}

void LEDManager::exportToFolder(QString folder)
{
    exportPlayData(QFileInfo(folder).isDir() ? folder : QString());
}

void LEDManager::exportPlayData(const QString &root)
{
    if (!m_curScreen)
        return;
    const QString problem = checkScreenBeforeSend(m_curScreen);
    if (!problem.isEmpty()) {
        reportScreenProblem(problem);
        return;
    }
    if (root.isEmpty()) {
        emit commandResult(0, tr("ExportNoDrive"));
        return;
    }
    const QByteArray image = GenerateData::forSending(m_curScreen, QByteArray(), m_generator->phoneKey(),
                                                      [this](const QString &text) { emit commandResult(0, text); });
    if (!KAVDriveExport::fits(image.size())) {
        emit commandResult(0, KAVTransferTask::capacityText(image.size(), KAVDriveExport::kMaxImageBytes));
        return;
    }
    const QString target = KAVDriveExport::targetIn(root);
    const bool written = !image.isEmpty() && KAVDriveExport::write(target, image) == KAVDriveExport::Written::Ok;
    // the operator is told where the file is, to find it on the drive
    emit commandResult(0, (written ? tr("ExportWritten") : tr("ExportNotWritten")).arg(QDir::toNativeSeparators(target)));
}
