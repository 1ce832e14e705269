#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The GUI-thread object that pool tasks of the controller list report through. Each task
// holds a shared reference, so the relay outlives the manager that started it; its signals
// reach the manager queued, and not at all once the manager is gone.
class KAVTaskRelay : public QObject
{
    Q_OBJECT
signals:
    void paraProbed(QString num, QString ip, QString cardName, QString para, int olState);
    void addedControllerQueried(QString ip, bool connected, QString name, QString password);
    void commandStatus(QString num, QString status);
    void commandReplied(QString num, QByteArray payload);
    // A frame no operation followed (quiet) did not reach the controller: status says why.
    void quietFrameFailed(QString num, QString status);
};
