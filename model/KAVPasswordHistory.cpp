/*
 * Reads and writes one history file whose records are joined by kSeparator, each a time line and a
 * password line. load parses that file when it exists; only when it is missing are the older
 * per-controller files converted and written back through save, so conversion happens once. save
 * writes through QSaveFile, so an interrupted write leaves the previous file in place.
 */
#include "model/KAVPasswordHistory.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {
const QString kSeparator = QStringLiteral("-K)H(V-");

bool readUtf8(const QString &path, QString *text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *text = QString::fromUtf8(f.readAll());
    return true;
}
} // namespace

QList<PwdUsageRecord> KAVPasswordHistory::parse(const QString &text)
{
    QList<PwdUsageRecord> records;
    const QStringList parts = text.split(kSeparator, Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
        // Any part that is not exactly a time and a password still gives a record, with both
        // fields empty; an empty text gives one such record.
        if (pieces.size() == 2)
            records.append({pieces.at(0), pieces.at(1)});
        else
            records.append({QString(), QString()});
    }
    return records;
}

QList<PwdUsageRecord> KAVPasswordHistory::convertOlderFiles(const QString &folder,
                                                            const QString &defaultPassword)
{
    QList<PwdUsageRecord> records;
    QSet<QString> known; // passwords already taken: the first use of each is kept
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot,
                                                           QDir::NoSort);
    for (const QFileInfo &file : files) {
        QString text;
        if (!readUtf8(file.absoluteFilePath(), &text) || text.isEmpty())
            continue;
        text.chop(1);
        // Each "|20" becomes the separator followed by "20", so the "|" is dropped and the next
        // record starts at its time.
        text.replace(QStringLiteral("|20"), kSeparator + QStringLiteral("20"));
        const QStringList parts = text.split(kSeparator, Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            if (!defaultPassword.isEmpty() && part.contains(defaultPassword))
                continue;
            // Date, clock and password: a password holding a space gives more than three pieces
            // and is skipped.
            const QStringList pieces = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (pieces.size() != 3)
                continue;
            if (known.contains(pieces.at(2)))
                continue;
            known.insert(pieces.at(2));
            records.append({pieces.at(0) + QLatin1Char(' ') + pieces.at(1), pieces.at(2)});
        }
    }
    // Newest first by string comparison, which follows time order for fixed-width times; equal
    // times keep the order they were found in.
    std::stable_sort(records.begin(), records.end(),
                     [](const PwdUsageRecord &a, const PwdUsageRecord &b) { return a.time > b.time; });
    return records;
}

QList<PwdUsageRecord> KAVPasswordHistory::load(const QString &folder, const QString &defaultPassword)
{
    const QString path = folder + fileName();
    if (QFile::exists(path)) {
        QString text;
        if (!readUtf8(path, &text))
            return {}; // an unreadable history is an empty one
        return parse(text);
    }
    const QList<PwdUsageRecord> converted = convertOlderFiles(folder, defaultPassword);
    // save's result is not checked; if the file is not written, the next load converts again.
    if (QDir(folder).exists())
        save(folder, converted);
    return converted;
}

bool KAVPasswordHistory::save(const QString &folder, const QList<PwdUsageRecord> &records)
{
    QStringList parts;
    for (const PwdUsageRecord &r : records)
        parts << r.time + QLatin1Char('\n') + r.password;
    QSaveFile f(folder + fileName());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Passwords are kept so that they can be offered again: only the owner may read them.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(parts.join(kSeparator).toUtf8());
    return f.commit();
}
