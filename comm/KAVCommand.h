#pragma once

#include <QByteArray>
#include <QObject>

// Builds the command frames of the controller protocol.
class KAVCommand : public QObject
{
    Q_OBJECT
public:
    explicit KAVCommand(QObject *parent = nullptr) : QObject(parent) {}

    // The local-network command header AA 55 AA 55 02 33.
    QByteArray heartbeat() const { return QByteArray::fromHex("aa55aa550233"); }
};
