#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Where the outcomes of LAN frames are told on the window's thread: their status, an answer
// for whoever asked, and the failure of a frame no operation followed.
class KAVTaskRelay : public QObject
{
    Q_OBJECT
signals:
    void commandStatus(QString num, QString status);
    void commandReplied(QString num, QByteArray payload);
    // A frame no operation followed (quiet) did not reach the controller: status says why.
    void quietFrameFailed(QString num, QString status);
};
