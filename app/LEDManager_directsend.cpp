// LEDManager: the direct send of play data (kind 0 of the direct transfer). The checks,
// the generation and the transfer run as one exchange with the controller, on copies taken here.
#include "app/LEDManager.h"

#include <QPointer>

#include "app/KAVDirectSend.h"
#include "comm/KAVTimings.h"
#include "generate/GenerateData.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"

void LEDManager::transferPlayDataDirect(int delaySeconds)
{
    if (!m_curScreen)
        return;
    const DirectCall call = prepareDirectCall(QString(), true);
    KAVDirectSendJob job;
    job.link = call.link;
    job.encrypt = call.encrypt;
    job.defaultPassword = call.defaultPassword;
    job.ignoreSimplePassword = m_ignoreSimplePassword;
    job.accountKnown = !m_tools.stringValue(QStringLiteral("openid")).isEmpty();
    job.simplePasswordWarning = m_simplePasswordWarning;
    job.lockReleased = m_lockReleased;
    job.screen.reset(m_curScreen->clone());
    job.phoneKey = m_generator->phoneKey();
    job.delaySeconds = delaySeconds;
    job.workModeCounts.resize(256);
    if (m_settings)
        for (int code = 0; code < 256; ++code)
            job.workModeCounts[code] = m_settings->workModeNames(0, code, m_languageIndex).size();

    // the screen whose parameters were compared, should the controller's differ
    QPointer<KAVScreen> compared(m_curScreen);
    auto report = std::shared_ptr<KAVDirectSendReport>(new KAVDirectSendReport,
                                                       [](KAVDirectSendReport *r) { r->deleteLater(); });
    KAVDirectSendReport *r = report.get();
    // progress queued before a result is shown before it; the task drops the last reference
    // to the report on its own thread, so a result still queued may outlive the report
    QPointer<KAVDirectSendReport> guard(r);
    // once the send's bound has passed, what it still says as it lets go is dropped
    auto lapsed = std::make_shared<bool>(false);
    connect(r, &KAVTransferReporter::result, this, [this, guard, lapsed](uchar cmd, QString text) {
        if (guard)
            guard->flushProgress();
        if (!*lapsed)
            emit commandResult(cmd, text);
    });
    connect(r, &KAVTransferReporter::progress, this, &LEDManager::progressChanged);
    connect(r, &KAVDirectSendReport::closeProgress, this, &LEDManager::progressDialogClose);
    connect(r, &KAVDirectSendReport::needSendAfterOperator, this,
            [this] { setNeedToSendDataAfterOperator(true); });
    connect(r, &KAVDirectSendReport::changeWiFiPwd, this, &LEDManager::canChangeWiFiPwd);
    connect(r, &KAVDirectSendReport::lockScreen, this, [this, compared] {
        if (!compared || compared->settingLock() == 1)
            return;
        compared->setSettingLock(1);
        if (compared == m_curScreen)
            emit screenSettingLockChanged();
    });
    connect(r, &KAVDirectSendReport::controllerCode, this, [this](int code) { m_direct.modelCode = code; });
    connect(r, &KAVDirectSendReport::generating, this, [this] { m_lockReleased = false; });
    connect(r, &KAVDirectSendReport::learned, this, [this](QString accepted, int encryptState) {
        m_direct.encryptState = encryptState;
        if (encryptState >= 0)
            m_command.setEncrypt(encryptState);
        if (!accepted.isEmpty()) {
            m_direct.password = accepted;
            recordPasswordUsage(accepted);
        }
    });
    // the data handed to the controller is the transfer image from now on
    connect(r, &KAVDirectSendReport::generated, this, [this](QByteArray image) { setTransferImage(image); });
    const int bound = KAVTimings::current().directSendMs(job.link.candidates.size(), delaySeconds);
    runExchange(directKey(), directKey(), directWhom(), bound, [job, report]() -> KAVExchangeQueue::Done {
        KAVDirectSend::run(job, report);
        return {};
    }, [this, lapsed, bound] {
        *lapsed = true;
        emit progressDialogClose();
        emit commandResult(0, lapsedText(directWhom(), bound));
    });
}
