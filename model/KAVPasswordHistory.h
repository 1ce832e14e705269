#pragma once

#include <QList>
#include <QString>

// One entry of the password-usage history.
struct PwdUsageRecord
{
    QString time;     // "yyyy-MM-dd HH:mm:ss"
    QString password;
};

// The passwords last used towards controllers, kept in "PwdHis/AllUsagePwd": records
// joined by the field separator, each "time\npassword". Older installations kept one
// file per controller; those are converted once into the single file.
class KAVPasswordHistory
{
public:
    // folder: the "PwdHis/" folder, with a trailing "/". defaultPassword: the password a
    // controller has when none was set; entries holding it are never kept.
    static QList<PwdUsageRecord> load(const QString &folder, const QString &defaultPassword);

    // Writes the records as the history file, readable by its owner only.
    static bool save(const QString &folder, const QList<PwdUsageRecord> &records);

    static QString fileName() { return QStringLiteral("AllUsagePwd"); }

private:
    static QList<PwdUsageRecord> parse(const QString &text);
    static QList<PwdUsageRecord> convertOlderFiles(const QString &folder,
                                                   const QString &defaultPassword);
};
