#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

// The cloud side as the controller routes see it. Until the cloud link is written it
// records each call and sends nothing; its status stays "not logged in" (0).
class KAVCloudLink : public QObject
{
    Q_OBJECT
public:
    explicit KAVCloudLink(QObject *parent = nullptr) : QObject(parent) {}

    int cloudStatus() const { return m_status; }
    QString openid() const { return m_openid; }
    const QList<QVariantList> &calls() const { return m_calls; }

    void sendToCloud(const QByteArray &frame, const QString &num, char type, int flag)
    {
        m_calls << QVariantList{QStringLiteral("sendToCloud"), frame, num, int(type), flag};
    }
    void upload(const QString &devId, const QString &path, int type)
    {
        m_calls << QVariantList{QStringLiteral("cloud_Upload"), devId, path, type};
    }
    void login(const QString &account, const QString &password)
    {
        m_calls << QVariantList{QStringLiteral("cloud_Login"), account, password};
    }
    void getDevices() { m_calls << QVariantList{QStringLiteral("cloud_GetDevices")}; }
    void setCardUsedScreenIndex(const QString &num, int screenIndex)
    {
        m_calls << QVariantList{QStringLiteral("setCloudCardUsedScreenIndex"), num, screenIndex};
    }
    // The connection to the cloud server: none yet.
    void disconnectFromServer() { m_calls << QVariantList{QStringLiteral("disconnect")}; }
    void resetStatus() { m_status = 0; }

private:
    int m_status = 0;
    QString m_openid;
    QList<QVariantList> m_calls;
};
