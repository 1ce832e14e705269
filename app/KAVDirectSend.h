#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

#include "comm/KAVCommand.h"
#include "comm/KAVDirectLink.h"
#include "comm/KAVTransferTask.h"

class KAVScreen;

// What the direct send of play data reports, beyond what every transfer reports (the
// results and the progress of the transfer half). It lives in the GUI thread; the task
// holds a shared reference and emits from its pool thread, so every signal arrives queued.
class KAVDirectSendReport : public KAVTransferReporter
{
    Q_OBJECT
signals:
    void closeProgress();
    void needSendAfterOperator();
    void changeWiFiPwd(QString currentPwd);
    // The controller's scan parameters differ from the screen's: lock the screen.
    void lockScreen();
    void controllerCode(int code);
    // The checks passed and the data is generated now (the lock-released flag is spent).
    void generating();
    void learned(QString acceptedPassword, int encryptState);
    // The generated data as it goes to the controller: it becomes the transfer image.
    void generated(QByteArray image);
};

// Everything the direct send needs, copied in the GUI thread when it starts.
struct KAVDirectSendJob
{
    KAVDirectLink link;
    int encrypt = 1;
    QString defaultPassword;
    bool ignoreSimplePassword = false;
    bool accountKnown = false;          // an account ("openid") is stored
    QString simplePasswordWarning;
    bool lockReleased = false;          // the operator switched the setting lock off
    std::shared_ptr<KAVScreen> screen;  // a clone of the screen to send
    QString phoneKey;
    QVector<int> workModeCounts;        // work modes of each card code, for the scan text
    int delaySeconds = 0;
};

namespace KAVDirectSend {

// The controller's scan text from its settings reply (at least 51 bytes, last byte the
// sum of bytes 2 … length − 2); empty when the reply is not one. *withWorkMode tells
// whether the work-mode field is part of it.
QString scanText(const QByteArray &reply, const QVector<int> &workModeCounts, bool *withWorkMode);

// The blocking body, on a pool thread.
void run(KAVDirectSendJob job, const std::shared_ptr<KAVDirectSendReport> &report);

} // namespace KAVDirectSend
