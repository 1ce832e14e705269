#pragma once

#include <QObject>
#include <QString>

// The process-wide catalogue of background, texture and border images, and the
// separator texts of the stored text forms. Obtained through instance(); never deleted
// by its holders.
class KAVResource : public QObject
{
    Q_OBJECT
public:
    static KAVResource *instance(const QString &folder = QString());

    QString fieldSeparator() const { return m_fieldSeparator; }
    QString sensorParaSeparator() const { return m_sensorParaSeparator; }
    QString sensorSelfDefinedSeparator() const { return m_sensorSelfDefinedSeparator; }
    QString sensorSelfDefinedStringSeparator() const { return m_sensorSelfDefinedStringSeparator; }
    QString sensorClassSeparator() const { return m_sensorClassSeparator; }

private:
    explicit KAVResource(const QString &folder);

    QString m_downloadFolder;
    QString m_fieldSeparator;
    QString m_sensorParaSeparator;
    QString m_sensorSelfDefinedSeparator;
    QString m_sensorSelfDefinedStringSeparator;
    QString m_sensorClassSeparator;
};
