#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class KAVScreen;

// Builds a screen's play data on a worker thread. Until the encoder is written this
// keeps the requests it receives and produces no data.
class GenerateData : public QObject
{
    Q_OBJECT
public:
    explicit GenerateData(QObject *parent = nullptr);

    // Settings key of the account's telephone number ("UserPhoneNum").
    void setPhoneKey(const QString &key) { m_phoneKey = key; }
    QString phoneKey() const { return m_phoneKey; }

    // The generated play data, or a firmware file's bytes for a direct upgrade.
    QByteArray data;

    int requestCount() const { return m_requests; }

public slots:
    void gen(KAVScreen *screen, QByteArray additionalData);

signals:
    void genComplete(bool bResult);
    void progress(double percent);
    void errorOccurred(QString err);

private:
    QString m_phoneKey;
    int m_requests = 0;
};
