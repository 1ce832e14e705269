#pragma once

#include <QObject>

// The block cipher of the Wi-Fi and password payloads (filled in with the controller
// protocol).
class KAVCrypto : public QObject
{
    Q_OBJECT
public:
    explicit KAVCrypto(QObject *parent = nullptr) : QObject(parent) {}
};
